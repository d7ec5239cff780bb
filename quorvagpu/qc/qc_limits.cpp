/*
 * Builds, once, a table that pairs each QC limit's name and unit with a pointer to the QcLimits
 * member holding it, so that code can walk every limit by name without naming each field.
 */
#include "quorvagpu/stereo_qc.h"

namespace quorva {

const std::vector<QcLimitEntry>& qc_limit_table() {
  // A function-local static is initialised once, on the first call, so the returned reference
  // stays valid for the whole program.
  static const std::vector<QcLimitEntry> table = {
      {"vertical_offset", "degrees", &QcLimits::vertical_offset_degrees},
      {"rotation", "degrees", &QcLimits::rotation_degrees},
      {"scale", "percent", &QcLimits::scale_percent},
      {"colour", "percent", &QcLimits::colour_percent},
      {"brightness", "percent", &QcLimits::brightness_percent},
      {"sharpness_loss", "percent", &QcLimits::sharpness_loss_percent},
      {"one_eye_contrast", "levels", &QcLimits::one_eye_contrast},
      {"window_violation", "degrees", &QcLimits::window_violation_degrees},
      {"nearest_parallax", "degrees", &QcLimits::nearest_parallax_degrees},
      {"farthest_parallax", "degrees", &QcLimits::farthest_parallax_degrees},
      {"unreliable_matching", "share", &QcLimits::unreliable_share},
      {"swapped_eyes", "share", &QcLimits::swapped_evidence},
  };
  return table;
}

}  // namespace quorva
