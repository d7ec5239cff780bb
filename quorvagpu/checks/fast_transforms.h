// The screening mode's transforms as the contour check launches them: both separable passes of the forward
// transform of one image, and both of the inverse transform of one level. Their scratch plane is the level-0
// region of dev_pyr[1], which holds nothing between the transforms and the merge of a sampling offset.
#pragma once

#include "checks/compare_workspace.h"
#include "checks/contour_check.h"

namespace quorva {

// The window spectra of image g at the sampling offset rgb_start, for the frequencies the used levels keep.
// False when a launch failed.
bool fast_forward_transform(device::Backend& backend, const CompareWorkspace& ws, int g, int rgb_start,
                            LaunchShape shape);

// The band images of level k of image g from its window spectra, the level's filter applied as they are read
// (the level spectra are never stored). False when a launch failed.
bool fast_inverse_transform(device::Backend& backend, const CompareWorkspace& ws, int g, int k,
                            LaunchShape shape);

}  // namespace quorva
