// Host form of the level filter: each window's kept frequencies are rows of consecutive cells in both the
// source spectrum and the level's spectrum, so the products run over whole rows in vector lanes, with the
// filter weights spread over the six floats of each cell once per launch. Every float is the element
// form's product.
#pragma once

namespace quorva::host_forms {

void run_level_filter(int blocks, int block_size, const void* args);

}  // namespace quorva::host_forms
