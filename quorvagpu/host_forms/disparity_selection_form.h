// The host form of the disparity choice: the element form's first-eye choices, ambiguity flags and
// second-eye choices, a core row at a time, so that the second eye's choices come from one pass over the
// row's sums in memory order instead of a diagonal walk per pixel.
#pragma once

namespace quorva::host_forms {

void run_select_disparity(int blocks, int block_size, const void* args);

}  // namespace quorva::host_forms
