// Why the contour check flagged a window: recomputed on the host, for the flagged windows only, from the
// level planes, band pyramids and adaptation luminances one offset left on the device, with the kernel's
// own arithmetic.
#pragma once

#include <vector>

#include "checks/compare_workspace.h"
#include "checks/contour_check.h"
#include "quorvagpu/findings.h"

namespace quorva {

// Appends the counted flagged windows of the offset just run (its merged plane in host_result) with the
// levels that flagged each and their reasons. False when a copy from the device failed.
bool gather_flagged_windows(device::Backend& backend, const CompareWorkspace& ws, int offset_index,
                            const SamplingOffset& offset, float threshold_high, float threshold_low,
                            std::vector<FlaggedWindow>& windows);

}  // namespace quorva
