// The host form of the per-level contour comparison, and the numbers it takes from the colour step
// thresholds and from each window's contrast threshold.
#pragma once

namespace quorva::host_forms {

// The least contrast c for which kernels::contour_visible(threshold, c) holds: it holds exactly for the
// contrasts from this one on, up to infinity, since float_log10 never falls as its argument grows (its
// logarithm, in double, is accurate far below the spacing of floats, and rounding keeps their order), nor
// does 100 · c. Not a number when no contrast is visible (a threshold that is not a number, or infinite):
// every comparison with it is false, as contour_visible is.
float least_visible_contrast(float threshold);

// The least float x ≥ 0 whose square root exceeds `threshold`: for every x ≥ 0 and not a number,
// sqrtf(x) > threshold exactly when x ≥ this, since the square root is correctly rounded and so never falls
// as x grows. Not a number when no square root exceeds it. A colour step is compared with its threshold
// through its square, without the root.
float least_square_above(float threshold);

// The greatest float x ≥ 0 whose square root is at most `threshold`: for every x ≥ 0 and not a number,
// sqrtf(x) <= threshold exactly when x <= this. ∞ for a threshold of ∞; not a number when no square root is
// at most it (a negative threshold, or not a number).
float greatest_square_at_most(float threshold);

}  // namespace quorva::host_forms
