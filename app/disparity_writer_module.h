// The interface of the disparity-map writer module: one function, found by name after loading.
#pragma once

#include <string>

namespace quorva {

constexpr const char* kDisparityWriterModule = "libquorva_disparity_writer.so";
constexpr const char* kDisparityWriterSymbol = "quorva_encode_disparity";

// Encodes width × height floats as a one-channel float image, in the format of `format_path`'s extension,
// into `bytes`; on failure `reason` says why.
using DisparityEncoder = bool (*)(const std::string& format_path, int width, int height, const float* values,
                                  std::string& bytes, std::string& reason);

}  // namespace quorva
