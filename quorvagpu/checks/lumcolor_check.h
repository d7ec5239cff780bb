// The luminance-colour check: do the two eyes' images differ too much in colour anywhere?
#pragma once

#include "checks/compare_workspace.h"

namespace quorva {

// Uploads both float colour images into the workspace (where the contour check finds them), converts them
// to CIELAB and flags every window position whose mean colour difference exceeds `threshold`. Returns the
// number of flagged positions, leaving out the last row and column of positions, or −1 when a copy or a
// launch failed. With `dev_sums` (clos · rows floats on the device), every position's window sum is left
// there too. In the screening mode (ws.transform_mode fast) the window sums are running sums in double
// precision: the same flags up to the rounding of sums that lie on the threshold. With `turn`, the images are
// landscape, rows across and clos down, and are turned to portrait on the device as they are taken, so that
// the host never holds a turned copy.
int lumcolor_check(device::Backend& backend, CompareWorkspace& ws, const float* image0, const float* image1,
                   float threshold, int threads_per_block, float* dev_sums = nullptr, bool turn = false);

// The count over a result plane of clos × rows flags: positions inside the border with a flag above 100.
int count_lumcolor_flags(const CompareWorkspace& ws);

}  // namespace quorva
