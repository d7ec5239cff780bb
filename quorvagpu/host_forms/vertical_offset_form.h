// The host form of the vertical-offset search: the element form's sums of census distances for every
// vertical offset and disparity, a sample's distances to a run of disparities counted along one row of the
// second eye, in memory order.
#pragma once

namespace quorva::host_forms {

void run_vertical_offset(int blocks, int block_size, const void* args);

}  // namespace quorva::host_forms
