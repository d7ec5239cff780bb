// The disparity-map writer, part of the OpenImageIO module (oiio_module.h).
#pragma once

#include <string>

namespace quorva {

// Encodes width × height floats as a one-channel float image, in the format of `format_path`'s extension,
// into `bytes`; on failure `reason` says why.
using DisparityEncoder = bool (*)(const std::string& format_path, int width, int height, const float* values,
                                  std::string& bytes, std::string& reason);

// The module's encoder.
bool encode_disparity(const std::string& format_path, int width, int height, const float* values,
                      std::string& bytes, std::string& reason);

}  // namespace quorva
