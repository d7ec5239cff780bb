// The disparity-map writer module: OpenImageIO encodes the float plane in the format of the file's extension.
#include "disparity_writer_module.h"

#include <type_traits>

#include "report/encoded_image.h"

// The exported C entry that the program looks up by name; it is visible by default so that the
// symbol can be found after loading.
extern "C" __attribute__((visibility("default"))) bool quorva_encode_disparity(const std::string& format_path,
                                                                               int width, int height,
                                                                               const float* values,
                                                                               std::string& bytes,
                                                                               std::string& reason) {
  // One float channel of width × height, read straight from `values`, which must hold that many
  // floats.
  const OIIO::ImageSpec spec(width, height, 1, OIIO::TypeDesc::FLOAT);
  return quorva::encode_image(
      format_path, spec,
      [values](OIIO::ImageOutput& out) { return out.write_image(OIIO::TypeDesc::FLOAT, values); }, bytes,
      reason);
}

// The build fails if this function's signature drifts from the DisparityEncoder type the caller
// casts to.
static_assert(std::is_same_v<decltype(&quorva_encode_disparity), quorva::DisparityEncoder>,
              "the module's function is the one the program looks up");
