// The host form of the per-level contour comparison, and the one number it takes from each window's
// contrast threshold.
#pragma once

namespace quorva::host_forms {

// The least contrast c for which kernels::contour_visible(threshold, c) holds: it holds exactly for the
// contrasts from this one on, up to infinity, since float_log10 never falls as its argument grows (its
// logarithm, in double, is accurate far below the spacing of floats, and rounding keeps their order), nor
// does 100 · c. Not a number when no contrast is visible (a threshold that is not a number, or infinite):
// every comparison with it is false, as contour_visible is.
float least_visible_contrast(float threshold);

}  // namespace quorva::host_forms
