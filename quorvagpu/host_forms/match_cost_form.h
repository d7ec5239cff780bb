// The host form of the matcher's cost volume: the element form's census distances, a pixel's candidates
// inside the image counted as one run of the second eye's row.
#pragma once

namespace quorva::host_forms {

void run_match_cost(int blocks, int block_size, const void* args);

}  // namespace quorva::host_forms
