// The disparity-map writer module: OpenImageIO writes the float plane in the format of the file's extension.
#include "disparity_writer_module.h"

#include <OpenImageIO/imageio.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

namespace {

bool refuse(const std::string& why, char* reason, std::size_t reason_size) {
  std::snprintf(reason, reason_size, "%s", why.c_str());
  return false;
}

bool is_pfm(const char* path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".pfm";
}

// OpenImageIO reads PFM but cannot write it: a grey PFM is a three-line header ("Pf", the size, a negative
// scale for little-endian floats) and the rows, bottom first.
bool write_pfm(const char* path, int width, int height, const float* values, char* reason,
               std::size_t reason_size) {
  static_assert(sizeof(float) == 4, "PFM stores 32-bit floats");
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return refuse(std::strerror(errno), reason, reason_size);
  bool written = std::fprintf(file, "Pf\n%d %d\n-1.0\n", width, height) > 0;
  for (int y = height - 1; y >= 0 && written; --y) {
    const auto row = static_cast<std::size_t>(width);
    written = std::fwrite(values + static_cast<std::size_t>(y) * row, sizeof(float), row, file) == row;
  }
  const int error = errno;
  if (std::fclose(file) != 0 || !written)
    return refuse(std::strerror(written ? errno : error), reason, reason_size);
  return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool quorva_write_disparity(const char* path, int width,
                                                                              int height, const float* values,
                                                                              char* reason,
                                                                              std::size_t reason_size) {
  if (is_pfm(path)) return write_pfm(path, width, height, values, reason, reason_size);
  std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
  if (!out) return refuse(OIIO::geterror(), reason, reason_size);
  const OIIO::ImageSpec spec(width, height, 1, OIIO::TypeDesc::FLOAT);
  if (!out->open(path, spec)) return refuse(out->geterror(), reason, reason_size);
  if (!out->write_image(OIIO::TypeDesc::FLOAT, values) || !out->close()) {
    return refuse(out->geterror(), reason, reason_size);
  }
  return true;
}

static_assert(std::is_same_v<decltype(&quorva_write_disparity), quorva::DisparityWriter>,
              "the module's function is the one the program looks up");
