// The program's in-memory 24-bit image, and its reading and writing as uncompressed BMP files.
// Pixels are kept red, green, blue with row 0 at the top; files hold blue, green, red, bottom row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "images/size_check.h"

namespace quorva {

class BmpImage {
 public:
  // The largest image read: no display comes near, and every buffer size and index the checks derive
  // from it stays within a 32-bit int.
  static constexpr std::int32_t kMaxSide = 1 << 15;
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 27;

  BmpImage() = default;
  BmpImage(const BmpImage&) = delete;
  BmpImage& operator=(const BmpImage&) = delete;
  BmpImage(BmpImage&&) = default;
  BmpImage& operator=(BmpImage&&) = default;

  // Fresh zero-filled storage for width × height pixels; false for sizes that cannot be held.
  bool Allocate(std::int32_t width, std::int32_t height);
  // Replaces the image with the one in the file; on failure the image is unchanged and, when `why` is
  // given, it says what is wrong with the file. `check` is asked once the header gives the size.
  bool Load(const std::string& path, std::string* why = nullptr, const SizeCheck& check = {});
  bool Save(const std::string& path) const;
  void SwapRedBlue();
  void FlipVertical();
  void Release();

  std::int32_t width = 0;
  std::int32_t height = 0;
  // width · height · 3 bytes, rows packed without padding; empty when there is no storage.
  std::vector<std::uint8_t> pixels;
  // Entry i points at row i of `pixels`.
  std::vector<std::uint8_t*> row_ptrs;
};

// Empty when an image of width × height pixels is within the limits above; otherwise the sentence that
// refuses it. Every reader asks this of a file's header before it decodes any pixel.
inline std::string oversize_reason(std::int64_t width, std::int64_t height) {
  if (width <= BmpImage::kMaxSide && height <= BmpImage::kMaxSide && width * height <= BmpImage::kMaxPixels) {
    return "";
  }
  return std::to_string(width) + " x " + std::to_string(height) +
         " pixels is more than this program reads (at most " + std::to_string(BmpImage::kMaxSide) +
         " per side and " + std::to_string(BmpImage::kMaxPixels) + " in all)";
}

// Bytes that follow each row of 3 · width bytes in a file, so that rows fill whole 4-byte words.
inline int bmp_row_padding(std::int32_t width) { return (4 - (3 * width) % 4) % 4; }

}  // namespace quorva
