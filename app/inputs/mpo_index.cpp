/*
 * Finds the multi-picture index in a JPEG's bytes without decoding any image. read_mpo_index walks
 * the segment headers from the start-of-image marker to the first scan. On an APP2 segment whose
 * body starts "MPF\0" it hands the rest to read_index_fields. That function reads a TIFF-style
 * block through IndexBytes, which bounds every read by the segment body, and collects the image
 * count and the entry table. It turns each 16-byte entry into a file offset and size checked
 * against the whole file.
 */
#include "inputs/mpo_index.h"

#include <cstring>

namespace quorva {
namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kApp2 = 0xE2;
constexpr std::uint16_t kTagNumberOfImages = 0xB001;
constexpr std::uint16_t kTagEntries = 0xB002;
constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kFieldBytes = 12;

// Reads integers of the index's byte order from a span; every read is checked against the span's end.
class IndexBytes {
 public:
  IndexBytes(const std::uint8_t* data, std::size_t size, bool big_endian)
      : data_(data), size_(size), big_endian_(big_endian) {}

  // `at > size_` is tested first so `size_ - at` cannot wrap. Big-endian takes the bytes in order,
  // little-endian from the last: bytes 01 02 read as 0x0102 or 0x0201.
  bool read(std::size_t at, int count, std::uint32_t& value) const {
    if (at > size_ || size_ - at < static_cast<std::size_t>(count)) return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
      const std::uint32_t byte = data_[at + (big_endian_ ? i : count - 1 - i)];
      value = (value << 8) | byte;
    }
    return true;
  }
  std::size_t size() const { return size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  bool big_endian_;
};

MpoIndex failure(std::string error) {
  MpoIndex index;
  index.error = std::move(error);
  return index;
}

// Reads the index from an "MPF" segment's body: byte order, the offset of the index's fields, the number of
// images and their entries. `header_at` is the body's offset in the file; image offsets count from there.
MpoIndex read_index_fields(const std::uint8_t* body, std::size_t body_size, std::size_t header_at,
                           std::size_t file_size) {
  if (body_size < 8) return failure("the multi-picture index is cut short");
  bool big_endian;
  if (std::memcmp(body, "MM\0*", 4) == 0) {
    big_endian = true;
  } else if (std::memcmp(body, "II*\0", 4) == 0) {
    big_endian = false;
  } else {
    return failure("the multi-picture index has no valid byte order mark");
  }
  const IndexBytes index(body, body_size, big_endian);
  std::uint32_t fields_at = 0;
  std::uint32_t field_count = 0;
  // The word at 4 gives where the field table starts; its first 2 bytes give the number of 12-byte
  // fields.
  if (!index.read(4, 4, fields_at) || !index.read(fields_at, 2, field_count)) {
    return failure("the multi-picture index points outside its segment");
  }
  std::uint32_t image_count = 0;
  std::uint32_t entries_at = 0;
  std::uint32_t entries_bytes = 0;
  bool has_entries = false;
  for (std::uint32_t f = 0; f < field_count; ++f) {
    // Each field holds the tag at +0, the count at +4 and the value at +8; with fields_at 8, field
    // 1 starts at 8 + 2 + 12 = 22.
    const std::size_t field = std::size_t{fields_at} + 2 + f * kFieldBytes;
    std::uint32_t tag = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0;
    if (!index.read(field, 2, tag) || !index.read(field + 4, 4, count) || !index.read(field + 8, 4, value)) {
      return failure("the multi-picture index points outside its segment");
    }
    // When a tag appears twice, the later field overrides the earlier one.
    if (tag == kTagNumberOfImages) image_count = value;
    if (tag == kTagEntries) {
      has_entries = true;
      entries_bytes = count;
      entries_at = value;
    }
  }
  if (!has_entries || image_count == 0) return failure("the multi-picture index lists no images");
  // The entry table must hold exactly 16 bytes per image: two images need 32.
  if (entries_bytes / kEntryBytes != image_count || entries_bytes % kEntryBytes != 0) {
    return failure("the multi-picture index does not hold an entry for each of its images");
  }
  MpoIndex result;
  for (std::uint32_t i = 0; i < image_count; ++i) {
    const std::size_t entry = std::size_t{entries_at} + std::size_t{i} * kEntryBytes;
    std::uint32_t image_size = 0;
    std::uint32_t image_offset = 0;
    if (!index.read(entry + 4, 4, image_size) || !index.read(entry + 8, 4, image_offset)) {
      return failure("the multi-picture index points outside its segment");
    }
    // The first image starts the file; the offsets of the others count from the index's byte order mark.
    const std::size_t start = i == 0 ? 0 : header_at + image_offset;
    // `start > file_size` is tested before the subtraction so it cannot wrap; a later image with
    // offset 0 would start at the index's own byte order mark.
    if (image_size == 0 || start > file_size || file_size - start < image_size ||
        (i > 0 && image_offset == 0)) {
      return failure("the multi-picture index points outside the file");
    }
    result.images.push_back({start, image_size});
  }
  return result;
}

}  // namespace

MpoIndex read_mpo_index(const std::uint8_t* bytes, std::size_t size) {
  if (size < 4 || bytes[0] != kMarker || bytes[1] != kStartOfImage) {
    return failure("not a JPEG file (it does not start with FF D8)");
  }
  // Walks the segments before the image data; the index must be among them.
  std::size_t at = 2;
  // Four bytes are needed for a marker and its length field.
  while (at + 4 <= size) {
    if (bytes[at] != kMarker) return failure("the JPEG segments are damaged");
    const std::uint8_t marker = bytes[at + 1];
    if (marker == kMarker) {  // fill byte
      ++at;
      continue;
    }
    if (marker == kStartOfScan || marker == kEndOfImage) break;
    // The big-endian length counts its own two bytes but not the marker, hence body_size = length
    // - 2 and the bound against what follows the marker; below 2 the walk could not advance.
    const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    if (length < 2 || size - (at + 2) < length)
      return failure("a JPEG segment runs past the end of the file");
    const std::uint8_t* body = bytes + at + 4;
    const std::size_t body_size = length - 2;
    if (marker == kApp2 && body_size >= 4 && std::memcmp(body, "MPF\0", 4) == 0) {
      // at + 8 skips the marker, the length and "MPF\0", landing on the byte order mark that later
      // image offsets count from.
      return read_index_fields(body + 4, body_size - 4, at + 8, size);
    }
    at += 2 + length;
  }
  return failure("no multi-picture index (an APP2 \"MPF\" segment) before the image data");
}

}  // namespace quorva
