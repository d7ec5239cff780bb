// Host form of the adaptation luminance: sixteen windows sum their green samples side by side in the lanes
// of a vector, each lane adding its window's samples in the element form's order, so that every window
// gets the element form's sum and luminance.
#pragma once

namespace quorva::host_forms {

void run_adaptation_luminance(int blocks, int block_size, const void* args);

}  // namespace quorva::host_forms
