// Host forms of the semi-global path aggregation: the element form's path sums, each step's disparities in
// 16-bit vector lanes. The down and up paths of neighbouring columns run side by side, so that every row of
// the cost volume is read in memory order.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "host_forms/form_registration.h"
#include "host_forms/matcher_lanes.h"
#include "kernels/semi_global_kernels.h"

namespace quorva::host_forms {
namespace {

using kernels::PathAggregationArgs;
using std::uint16_t;
using std::uint8_t;

constexpr int kBand = 16;  // columns whose paths step down a strip together

// A path value is a cost (at most 255) plus at most p2 above the previous step's minimum, so with these
// penalties it never exceeds the pad, no step's candidate (the pad plus p1 at most) leaves 16 bits, and no
// step falls below the minimum it subtracts: 16-bit lanes give the element form's integers exactly.
bool fits_16_bits(const PathAggregationArgs& a) {
  return a.disparities >= 1 && a.p1 >= 0 && a.p1 <= kernels::kPathPad && a.p2 >= 0 &&
         a.p2 <= kernels::kPathPad - 255;
}

// What a step does with the pixel's sums.
enum class Sums { kLeave, kWrite, kAdd };

template <Sums kSums>
inline void into_sum(uint16_t* __restrict sum, int k, uint16_t value) {
  if (kSums == Sums::kWrite) sum[k] = value;
  if (kSums == Sums::kAdd) sum[k] = static_cast<uint16_t>(sum[k] + value);
}

template <Sums kSums>
inline void first_step(const uint8_t* __restrict cost, uint16_t* __restrict cur, uint16_t* __restrict sum,
                       int D) {
  for (int k = 0; k < D; ++k) {
    cur[k + 1] = cost[k];
    into_sum<kSums>(sum, k, cost[k]);
  }
}

template <Sums kSums>
inline void next_step(const uint8_t* __restrict cost, const uint16_t* __restrict prev,
                      uint16_t* __restrict cur, uint16_t* __restrict sum, int D, uint16_t p1, uint16_t p2) {
  uint16_t lowest = prev[1];
  for (int k = 1; k < D; ++k) lowest = std::min(lowest, prev[k + 1]);
  const auto jump = static_cast<uint16_t>(lowest + p2);
  for (int k = 0; k < D; ++k) {
    const auto step = static_cast<uint16_t>(std::min(prev[k], prev[k + 2]) + p1);
    const uint16_t best = std::min(std::min(prev[k + 1], step), jump);
    const auto value = static_cast<uint16_t>(cost[k] + best - lowest);
    cur[k + 1] = value;
    into_sum<kSums>(sum, k, value);
  }
}

template <Sums kSums>
inline void step_16(const uint8_t* cost, const uint16_t* prev, uint16_t* cur, uint16_t* sum,
                    const PathAggregationArgs& a) {
  if (prev == nullptr) {
    first_step<kSums>(cost, cur, sum, a.disparities);
  } else {
    next_step<kSums>(cost, prev, cur, sum, a.disparities, static_cast<uint16_t>(a.p1),
                     static_cast<uint16_t>(a.p2));
  }
}

// kernels::path_step in 16-bit lanes.
inline void path_step_16(const uint8_t* cost, const uint16_t* prev, uint16_t* cur, uint16_t* sum,
                         const PathAggregationArgs& a, bool overwrite = false) {
  if (sum == nullptr) return step_16<Sums::kLeave>(cost, prev, cur, sum, a);
  if (overwrite) return step_16<Sums::kWrite>(cost, prev, cur, sum, a);
  step_16<Sums::kAdd>(cost, prev, cur, sum, a);
}

QUORVA_MATCHER_CLONES void aggregate_row(const PathAggregationArgs& a, int r) {
  const int D = a.disparities;
  uint16_t* prev;
  uint16_t* cur;
  kernels::padded_buffers(a.scratch, r, D, &prev, &cur);
  const uint8_t* cost = a.cost + static_cast<long long>(a.core_begin + r) * a.width * D;
  uint16_t* sum = a.sum + static_cast<long long>(r) * a.width * D;
  for (int n = 0; n < 2 * a.width; ++n) {  // left to right, then right to left
    const long long x = n < a.width ? n : 2 * a.width - 1 - n;
    path_step_16(cost + x * D, n % a.width == 0 ? nullptr : prev, cur, sum + x * D, a, n < a.width);
    std::swap(prev, cur);
  }
}

// Columns x0 … x1 − 1, each with its own scratch values, stepped row by row: step s of every column reads
// slot s mod 2 of its scratch and writes the other, as the element form's swaps do.
QUORVA_MATCHER_CLONES void aggregate_column_band(const PathAggregationArgs& a, int x0, int x1) {
  const int D = a.disparities;
  const long long slot = D + 2;
  for (int x = x0; x < x1; ++x) {
    uint16_t* prev;
    uint16_t* cur;
    kernels::padded_buffers(a.scratch, x, D, &prev, &cur);
  }
  for (int s = 0; s < 2 * a.strip_rows; ++s) {  // top down, then bottom up
    const int n = s % a.strip_rows;
    const int y = s < a.strip_rows ? n : a.strip_rows - 1 - n;
    const int core_row = y - a.core_begin;
    const bool core = core_row >= 0 && core_row < a.core_rows;
    for (int x = x0; x < x1; ++x) {
      uint16_t* own = a.scratch + static_cast<long long>(x) * 2 * slot;
      const uint8_t* cost = a.cost + (static_cast<long long>(y) * a.width + x) * D;
      uint16_t* sum = core ? a.sum + (static_cast<long long>(core_row) * a.width + x) * D : nullptr;
      path_step_16(cost, n == 0 ? nullptr : own + (s % 2) * slot, own + (1 - s % 2) * slot, sum, a);
    }
  }
}

// A core row a chunk.
struct AggregateRowsForm {
  explicit AggregateRowsForm(const PathAggregationArgs& args) : a(args) {}
  int piece() const { return 1; }
  long long elements() const { return fits_16_bits(a) ? a.core_rows : -1; }
  std::size_t scratch_bytes() const { return 0; }
  void operator()(int r, int, device::Scratch&) const { aggregate_row(a, r); }
  const PathAggregationArgs& a;
};

// A band of kBand columns a chunk.
struct AggregateColumnsForm {
  explicit AggregateColumnsForm(const PathAggregationArgs& args) : a(args) {}
  int piece() const { return kBand; }
  long long elements() const { return fits_16_bits(a) ? a.width : -1; }
  std::size_t scratch_bytes() const { return 0; }
  void operator()(int first, int end, device::Scratch&) const { aggregate_column_band(a, first, end); }
  const PathAggregationArgs& a;
};

}  // namespace

QUORVA_HOST_FORM(AggregateRows, AggregateRowsForm);
QUORVA_HOST_FORM(AggregateColumns, AggregateColumnsForm);

}  // namespace quorva::host_forms
