// Host forms of the screening mode's separable transforms: sixteen windows side by side in the lanes of a
// vector, twiddles from a table made once per run, every sum in the element form's order, so that every
// window gets exactly the floats its element form computes. A launch whose `threads` argument is not its
// block size runs the element form itself.
#pragma once

namespace quorva::host_forms {

void run_separable_forward_rows(int blocks, int block_size, const void* args);
void run_separable_forward_columns(int blocks, int block_size, const void* args);
void run_separable_inverse_columns(int blocks, int block_size, const void* args);
void run_separable_inverse_rows(int blocks, int block_size, const void* args);

}  // namespace quorva::host_forms
