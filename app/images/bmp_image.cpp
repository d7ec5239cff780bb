/*
 * Reads and writes 24-bit uncompressed BMP files for BmpImage, whose pixels sit in one packed
 * vector with a pointer per row. Load takes the file front to back through InputStream. It
 * validates the 54-byte header and asks oversize_reason and the caller's SizeCheck before Allocate
 * takes any memory. It then skips to the pixel offset, reads each row with its padding, and
 * converts the bottom-up blue-green-red rows in place to top-down red-green-blue. Save does the
 * reverse row by row; row_ptrs are only set by Allocate.
 */
#include "images/bmp_image.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <new>

#include "images/input_stream.h"

namespace quorva {
namespace {

// The file header, then an information header of at least 40 bytes: 54 bytes before any pixel data.
constexpr int kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kCoreHeaderBytes = 12;  // the old OS/2 header, with 16-bit sizes
constexpr int kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;
constexpr std::uint16_t kSignature = 19778;  // "BM"

// Assembles `count` bytes least significant first: the bytes 0x36 0x00 give 54.
std::uint32_t read_le(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void write_le(std::uint8_t* bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Lets each check end with `return fail(...)`; the reason is dropped when the caller gave no
// `why`.
bool fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

}  // namespace

bool BmpImage::Allocate(std::int32_t new_width, std::int32_t new_height) {
  Release();
  width = new_width;
  height = new_height;
  // Side and area limits both apply: 32768 × 32768 passes the side test, but its 2^30 pixels
  // exceed the 2^27 limit and it is refused; the product is taken in 64 bits so it cannot
  // overflow.
  if (new_width < 0 || new_height < 0 || new_width > kMaxSide || new_height > kMaxSide ||
      std::int64_t{new_width} * new_height > kMaxPixels) {
    return false;
  }
  // An allocation failure becomes false with the storage released, so no caller sees a partly
  // sized buffer.
  try {
    pixels.assign(static_cast<std::size_t>(new_width) * new_height * 3, 0);
    row_ptrs.resize(static_cast<std::size_t>(new_height));
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  // Row pointers are set only once `pixels` has its final buffer; row i starts 3·width·i bytes in.
  for (std::int32_t i = 0; i < new_height; ++i) row_ptrs[i] = pixels.data() + std::size_t{3} * new_width * i;
  return true;
}

bool BmpImage::Load(const std::string& path, std::string* why, const SizeCheck& check) {
  InputStream file;
  std::string reason;
  if (!file.Open(path, reason)) return fail(why, reason);

  // Zero-filled so bytes a short read did not reach are defined; `got` decides which fields can be
  // trusted.
  std::array<std::uint8_t, kHeaderBytes> header{};
  const std::size_t got = file.Read(header.data(), kHeaderBytes);
  if (!file.error().empty()) return fail(why, "cannot read the file: " + file.error());
  if (got >= 2 && read_le(&header[0], 2) != kSignature) {
    // Other formats are read by a library that seeks, which a pipe cannot do.
    return fail(why, file.size()
                         ? "not a BMP file (it does not start with \"BM\")"
                         : "not a BMP file (it does not start with \"BM\"); through a pipe, a FIFO or "
                           "process substitution only BMP files can be read: give other formats by "
                           "their path");
  }
  // Read whenever the file reached this field, so a short file with the 12-byte header is named
  // for its kind before the length test would call it too short.
  const std::uint32_t info_bytes = got >= 18 ? read_le(&header[14], 4) : 0;
  if (info_bytes == kCoreHeaderBytes) return fail(why, "BMP with a 12-byte header (OS/2), not supported");
  if (got < kHeaderBytes) return fail(why, "the file is shorter than a BMP header (54 bytes)");
  // Any header of 40 bytes or more is taken: only fields within the first 40 are read, and the
  // pixel offset says where data begins.
  if (info_bytes < kInfoHeaderBytes) {
    return fail(why, "BMP with a " + std::to_string(info_bytes) + "-byte header, not a known kind");
  }
  const std::uint32_t bits = read_le(&header[28], 2);
  if (bits != 24) return fail(why, std::to_string(bits) + " bits per pixel; only 24-bit images can be read");
  if (read_le(&header[30], 4) != 0) return fail(why, "compressed BMP; only uncompressed images can be read");

  const auto file_width = static_cast<std::int32_t>(read_le(&header[18], 4));
  const auto file_height = static_cast<std::int32_t>(read_le(&header[22], 4));
  if (file_width < 0 || file_height < 0) {
    return fail(why, "negative width or height (top-down BMP files are not supported)");
  }
  const std::string claimed = std::to_string(file_width) + " x " + std::to_string(file_height) + " pixels";
  const std::string too_large = oversize_reason(file_width, file_height);
  if (!too_large.empty()) return fail(why, too_large);

  // The pixel data ends with the last row's pixels: its padding may be left out.
  const std::uint64_t header_end = kFileHeaderBytes + std::uint64_t{info_bytes};
  const std::uint64_t offset = read_le(&header[10], 4);
  // Example: width 5 gives 15 bytes plus 1 of padding, 16 per row; with height 3 the data needs
  // 16·2 + 15 = 47 bytes.
  const std::uint64_t row_bytes = std::uint64_t{3} * file_width + bmp_row_padding(file_width);
  const std::uint64_t pixel_bytes =
      file_height == 0 ? 0 : row_bytes * (file_height - 1) + std::uint64_t{3} * file_width;
  // header_end is at least 54 once the 40-byte test has passed, so this also keeps `offset -
  // kHeaderBytes` below from wrapping.
  if (offset < header_end) {
    return fail(why, "the pixel data offset (" + std::to_string(offset) + ") lies inside the header (" +
                         std::to_string(header_end) + " bytes)");
  }
  const auto past_the_end = [&](std::uint64_t size) {
    return fail(why, "the pixel data offset (" + std::to_string(offset) +
                         ") lies past the end of the file (" + std::to_string(size) + " bytes)");
  };
  const auto missing = [&](std::uint64_t size) {
    return fail(why, std::to_string(offset + pixel_bytes - size) +
                         " bytes of pixel data are missing: the header claims " + claimed);
  };
  // Only a regular file has a size; for a pipe any shortfall shows up as a short read below.
  if (const auto size = file.size()) {
    if (offset > *size) return past_the_end(*size);
    if (offset + pixel_bytes > *size) return missing(*size);
  }

  // Asked only after the header has passed every check and before any memory is taken for pixels.
  std::string refusal = refusal_of(check, file_width, file_height);
  if (!refusal.empty()) return fail(why, std::move(refusal));
  // Decoding into a separate image leaves *this unchanged until every row has been read.
  BmpImage loaded;
  if (!loaded.Allocate(file_width, file_height)) return fail(why, "not enough memory for " + claimed);
  const std::uint64_t gap = offset - kHeaderBytes;
  // Skipping reads and drops the bytes up to the pixel data; a shortfall without a read error
  // means the offset lay past the end of the data.
  if (file.Skip(gap) < gap) {
    return file.error().empty() ? past_the_end(file.position())
                                : fail(why, "cannot read the file: " + file.error());
  }
  const int pad = bmp_row_padding(file_width);
  for (std::int32_t i = 0; i < file_height; ++i) {
    const std::size_t row = std::size_t{3} * file_width;
    // Padding is skipped after every row but the last, matching pixel_bytes, so a file that leaves
    // out the final padding still loads.
    const bool complete = file.Read(loaded.row_ptrs[i], row) == row &&
                          (i + 1 == file_height || file.Skip(pad) == static_cast<std::uint64_t>(pad));
    if (!complete) {
      return file.error().empty() ? missing(file.position())
                                  : fail(why, "cannot read the file: " + file.error());
    }
  }
  // The two passes turn the file's blue-green-red, bottom-first rows into red-green-blue with row
  // 0 at the top.
  loaded.SwapRedBlue();
  loaded.FlipVertical();
  *this = std::move(loaded);
  return true;
}

bool BmpImage::Save(const std::string& path) const {
  const int pad = bmp_row_padding(width);
  const std::size_t row_bytes = std::size_t{3} * width + pad;
  std::array<std::uint8_t, kHeaderBytes> header{};
  write_le(&header[0], kSignature, 2);
  // File size is 54 header bytes plus each padded row; fields not written here, compression among
  // them, stay zero from the initialised array.
  write_le(&header[2], static_cast<std::uint32_t>(kHeaderBytes + row_bytes * height), 4);
  write_le(&header[10], kHeaderBytes, 4);
  write_le(&header[14], 40, 4);
  write_le(&header[18], static_cast<std::uint32_t>(width), 4);
  write_le(&header[22], static_cast<std::uint32_t>(height), 4);
  write_le(&header[26], 1, 2);
  write_le(&header[28], 24, 2);

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(header.data()), kHeaderBytes);
  // Only the first 3·width bytes of the row are overwritten, so its padding stays zero.
  std::vector<std::uint8_t> row(row_bytes, 0);
  // Written bottom row first, with red and blue exchanged, as the file layout requires.
  for (std::int32_t i = height - 1; i >= 0; --i) {
    const std::uint8_t* source = row_ptrs[i];
    for (std::int32_t x = 0; x < width; ++x) {
      row[3 * x + 0] = source[3 * x + 2];
      row[3 * x + 1] = source[3 * x + 1];
      row[3 * x + 2] = source[3 * x + 0];
    }
    file.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row_bytes));
  }
  file.close();
  // Closing flushes, so the stream state after close reports write failures as well as a failed
  // open.
  return static_cast<bool>(file);
}

void BmpImage::SwapRedBlue() {
  // Stepping by 3 with `i + 2` bounded keeps every swap inside one whole pixel.
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
}

void BmpImage::FlipVertical() {
  const std::size_t row_bytes = std::size_t{3} * width;
  // The two indices meet in the middle; for an odd height the middle row stays where it is.
  for (std::int32_t i = 0, j = height - 1; i < j; ++i, --j) {
    std::swap_ranges(row_ptrs[i], row_ptrs[i] + row_bytes, row_ptrs[j]);
  }
}

void BmpImage::Release() {
  pixels.clear();
  // clear alone keeps the capacity; shrink_to_fit asks the vectors to give their memory back.
  pixels.shrink_to_fit();
  row_ptrs.clear();
  row_ptrs.shrink_to_fit();
}

}  // namespace quorva
