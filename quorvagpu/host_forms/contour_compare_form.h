// Host form of the per-level contour comparison. Each window's band pixels are copied into planes, their
// linear greens computed once (the element form computes each up to eight times), and every pair of a
// direction is judged in vector lanes. A pair adds −1, 0 or +1 to its window's balance; the partial sums
// are whole numbers far below 2²⁴, which a float holds exactly whatever the order of the additions, so the
// flags are the element form's, bit for bit.
#pragma once

namespace quorva::host_forms {

void run_contour_compare(int blocks, int block_size, const void* args);

}  // namespace quorva::host_forms
