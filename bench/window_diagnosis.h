// Why one window's flag at one level differs between the two transform modes: each mode's contour balance
// (matched minus unmatched visible pairs; the window is flagged at −1 or below), and for every pair of band
// pixels whose contribution changed, how far the exact mode's colour steps and contrast were from the
// thresholds whose outcome changed.
#pragma once

#include "checks/compare_workspace.h"
#include "offset_snapshots.h"

namespace quorva::bench {

struct WindowDiagnosis {
  int balance[2] = {0, 0};  // exact, fast
  int changed_pairs = 0;
  // Over the changed pairs, the largest distance of an exact colour step (CIE 1976 units) from a colour-step
  // threshold whose outcome changed, and of log10 of the exact contrast (percent) from the visibility
  // threshold when visibility changed; −1 when no such test changed.
  double colour_step_distance = -1.0;
  double contrast_distance = -1.0;
};

WindowDiagnosis diagnose_window(const CompareWorkspace& ws, const OffsetSnapshot& exact,
                                const OffsetSnapshot& fast, int k, int i, float threshold_high,
                                float threshold_low);

}  // namespace quorva::bench
