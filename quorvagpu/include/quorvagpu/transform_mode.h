// How the contour check computes its Fourier transforms. `exact` (the default) computes every coefficient
// term by term, bit-reproducible on every backend; `fast` is the screening mode: the same method with the
// transforms computed one axis at a time, many times faster for large windows, whose verdicts agree with the
// exact mode's on the pairs the bench measures (README) but whose floats differ by rounding.
#pragma once

#include <cstring>

#include "quorvagpu/quorvagpu.h"

namespace quorva {

enum class TransformMode { exact, fast };

// "exact" or "fast": the name the command line takes and the reports write.
inline const char* transform_mode_name(TransformMode mode) {
  return mode == TransformMode::fast ? "fast" : "exact";
}

// Reads a mode name; false when `name` is neither.
inline bool parse_transform_mode(const char* name, TransformMode& mode) {
  if (std::strcmp(name, "exact") == 0) {
    mode = TransformMode::exact;
  } else if (std::strcmp(name, "fast") == 0) {
    mode = TransformMode::fast;
  } else {
    return false;
  }
  return true;
}

}  // namespace quorva

// Chooses the transforms of the contour check for the rest of the process (exact until this is called).
QUORVAGPU_API void SetTransformMode_Export(quorva::TransformMode mode);
