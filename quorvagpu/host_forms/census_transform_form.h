// The host form of the census transform: the element form's signatures, the pixels away from the left and
// right edges worked on side by side in vector lanes, each lane one pixel.
#pragma once

namespace quorva::host_forms {

void run_census_transform(int blocks, int block_size, const void* args);

}  // namespace quorva::host_forms
