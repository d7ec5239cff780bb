// The disparity-map writer: OpenImageIO encodes the float plane in the format of the file's extension.
#include "oiio/disparity_writer_module.h"

#include <cctype>
#include <filesystem>

#include "oiio/encoded_image.h"

namespace {

bool is_pfm(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".pfm";
}

// OpenImageIO reads PFM but cannot write it: a grey PFM is a three-line header ("Pf", the size, a negative
// scale for little-endian floats) and the rows, bottom first.
std::string pfm_bytes(int width, int height, const float* values) {
  static_assert(sizeof(float) == 4, "PFM stores 32-bit floats");
  std::string bytes = "Pf\n" + std::to_string(width) + " " + std::to_string(height) + "\n-1.0\n";
  const std::size_t row = sizeof(float) * static_cast<std::size_t>(width);
  for (int y = height - 1; y >= 0; --y) {
    bytes.append(reinterpret_cast<const char*>(values + static_cast<std::size_t>(y) * width), row);
  }
  return bytes;
}

}  // namespace

namespace quorva {

bool encode_disparity(const std::string& format_path, int width, int height, const float* values,
                      std::string& bytes, std::string& reason) {
  if (is_pfm(format_path)) {
    bytes = pfm_bytes(width, height, values);
    return true;
  }
  const OIIO::ImageSpec spec(width, height, 1, OIIO::TypeDesc::FLOAT);
  return encode_image(
      format_path, spec,
      [values](OIIO::ImageOutput& out) { return out.write_image(OIIO::TypeDesc::FLOAT, values); }, bytes,
      reason);
}

}  // namespace quorva
