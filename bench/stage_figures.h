// Operation counts of the stages, as their host forms perform them, for rates against the peak and for each
// stage's own floor: its arithmetic at the measured peak, or its memory traffic at the measured bandwidth,
// whichever takes longer.
#pragma once

#include <map>
#include <string>

#include "checks/compare_workspace.h"

namespace quorva::bench {

// Multiplies and adds of the exact forward transform of one image at one sampling offset: twelve for every
// pixel of every window at every frequency a level reads.
double forward_transform_flops(const CompareWorkspace& ws);

// Adds of the exact colour check's window sums: one per pixel of every window that lies inside the image.
double window_sum_adds(const CompareWorkspace& ws);

// What one stage must do at the least, for both eyes and every sampling offset of a run.
struct StageWork {
  double flops = 0.0;  // arithmetic that cannot be left out
  bool fused = false;  // whether it is fused multiply-adds
  double bytes = 0.0;  // bytes read and written once each
};

// The work of every stage of the checks of one run in `ws.transform_mode`, by stage name, with `offsets`
// sampling offsets.
std::map<std::string, StageWork> stage_work(const CompareWorkspace& ws, int offsets);

}  // namespace quorva::bench
