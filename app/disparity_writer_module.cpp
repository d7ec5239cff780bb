// The disparity-map writer module: OpenImageIO writes the float plane in the format of the file's extension.
#include "disparity_writer_module.h"

#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

namespace {

bool refuse(const std::string& why, char* reason, std::size_t reason_size) {
  std::snprintf(reason, reason_size, "%s", why.c_str());
  return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool quorva_write_disparity(const char* path, int width,
                                                                              int height, const float* values,
                                                                              char* reason,
                                                                              std::size_t reason_size) {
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
