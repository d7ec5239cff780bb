// The interface of the disparity-map writer module: one C function, found by name after loading.
#pragma once

#include <cstddef>

namespace quorva {

constexpr const char* kDisparityWriterModule = "libquorva_disparity_writer.so";
constexpr const char* kDisparityWriterSymbol = "quorva_write_disparity";

// Writes width × height floats as a one-channel float image at `path`; on failure copies the reason into
// `reason` (at most `reason_size` bytes with the terminator) and returns false.
using DisparityWriter = bool (*)(const char* path, int width, int height, const float* values, char* reason,
                                 std::size_t reason_size);

}  // namespace quorva
