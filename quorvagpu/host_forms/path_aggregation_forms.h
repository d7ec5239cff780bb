// Host forms of the semi-global path aggregation: the element form's path sums, each step's disparities in
// 16-bit vector lanes. The down and up paths of neighbouring columns run side by side, so that every row of
// the cost volume is read in memory order.
#pragma once

namespace quorva::host_forms {

void run_aggregate_rows(int blocks, int block_size, const void* args);
void run_aggregate_columns(int blocks, int block_size, const void* args);

}  // namespace quorva::host_forms
