// The display the method assumes: a power law of gamma 2.2 from the 0–255 scale to linear light.
#pragma once

#include "kernels/float_powers.h"

namespace quorva::kernels {

constexpr float kDisplayGamma = 2.2f;

// Display-linear light, 0 to 1, of a green value on the 0–255 scale: the quotient in double, rounded to
// float, then our single-precision power.
QUORVA_KERNEL_BODY float linear_green(float value) {
  return float_pow(static_cast<float>(static_cast<double>(value) / 255.0), kDisplayGamma);
}

}  // namespace quorva::kernels
