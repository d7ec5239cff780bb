// Host forms of the semi-global path aggregation: the element form's path sums, each step's disparities in
// 16-bit vector lanes. The down and up paths of neighbouring columns run side by side, so that every row of
// the cost volume is read in memory order.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "host_forms/form_registration.h"
#include "host_forms/matcher_lanes.h"
#include "kernels/semi_global_kernels.h"

namespace quorva::host_forms {
namespace {

using kernels::PathAggregationArgs;
using std::uint16_t;
using std::uint8_t;

constexpr int kBand = 16;    // columns whose paths step down a strip together
constexpr int kRowBand = 4;  // rows whose paths step along together

// A path value is a cost (at most 255) plus at most p2 above the previous step's minimum, so with these
// penalties it never exceeds the pad, no step's candidate (the pad plus p1 at most) leaves 16 bits, and no
// step falls below the minimum it subtracts: 16-bit lanes give the element form's integers exactly.
bool fits_16_bits(const PathAggregationArgs& a) {
  return a.disparities >= 1 && a.places >= a.disparities && a.p1 >= 0 && a.p1 <= kernels::kPathPad &&
         a.p2 >= 0 && a.p2 <= kernels::kPathPad - 255;
}

// What a step does with the pixel's sums.
enum class Sums { kLeave, kWrite, kAdd };

typedef uint8_t CostLanes __attribute__((vector_size(lanes_in<PathLanes>)));
typedef uint8_t WideCostLanes __attribute__((vector_size(lanes_in<WidePathLanes>)));

template <class Lanes>
__attribute__((always_inline)) inline Lanes load_costs(const uint8_t* p) {
  std::conditional_t<sizeof(Lanes) == sizeof(PathLanes), CostLanes, WideCostLanes> v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_convertvector(v, Lanes);
}

// The penalties, the same for every step of a launch.
template <class Lanes>
struct StepLanes {
  explicit StepLanes(const PathAggregationArgs& a)
      : p1(Lanes{} + static_cast<uint16_t>(a.p1)), p2(Lanes{} + static_cast<uint16_t>(a.p2)) {}
  Lanes p1;
  Lanes p2;
};

// Puts a step's values of D ≥ lanes_in<Lanes> disparities, values(k) for k onwards, into the pixel's sums,
// a vector at a time as each_vector takes them. Where the last vector overlaps the one before it, its values
// in the lanes they share are the same again, and its sums are read before any are written, so that it
// writes the same sums there too (and no read waits for a write it half overlaps).
template <Sums kSums, class Lanes, class Values>
__attribute__((always_inline)) inline void into_sums(int D, uint16_t* __restrict sum, Values&& values) {
  constexpr int kLanes = lanes_in<Lanes>;
  const int tail = D - kLanes;
  const bool ragged = D % kLanes != 0;
  Lanes tail_sums{};
  if (kSums == Sums::kAdd && ragged) tail_sums = load_path<Lanes>(sum + tail);
  each_vector<kLanes>(D, [&](int k) {
    const Lanes value = values(k);
    if (kSums == Sums::kWrite) store_path(sum + k, value);
    if (kSums == Sums::kAdd)
      store_path(sum + k, (ragged && k == tail ? tail_sums : load_path<Lanes>(sum + k)) + value);
  });
}

// A step of D ≥ lanes_in<Lanes> disparities from `prev`, whose least value is in every lane of `lowest`;
// leaves the least of the new values there. `prev` and `cur` are padded by one value each side, as in the
// element form.
template <Sums kSums, class Lanes>
inline void next_step(const uint8_t* __restrict cost, const uint16_t* __restrict prev,
                      uint16_t* __restrict cur, uint16_t* sum, int D, Lanes& lowest,
                      const StepLanes<Lanes>& c) {
  const Lanes jump = lowest + c.p2;
  Lanes least_new = ~Lanes{};
  into_sums<kSums, Lanes>(D, sum, [&](int k) {
    const Lanes step = least(load_path<Lanes>(prev + k), load_path<Lanes>(prev + k + 2)) + c.p1;
    const Lanes best = least(least(load_path<Lanes>(prev + k + 1), step), jump);
    const Lanes value = load_costs<Lanes>(cost + k) + best - lowest;
    store_path(cur + k + 1, value);
    least_new = least(least_new, value);
    return value;
  });
  lowest = least_everywhere(least_new);
}

// The first step of a path: its values are the pixel's costs.
template <Sums kSums, class Lanes>
inline void first_step(const uint8_t* __restrict cost, uint16_t* __restrict cur, uint16_t* sum, int D,
                       Lanes& lowest) {
  Lanes least_new = ~Lanes{};
  into_sums<kSums, Lanes>(D, sum, [&](int k) {
    const Lanes value = load_costs<Lanes>(cost + k);
    store_path(cur + k + 1, value);
    least_new = least(least_new, value);
    return value;
  });
  lowest = least_everywhere(least_new);
}

template <Sums kSums, class Lanes>
inline void step_in_lanes(const uint8_t* cost, const uint16_t* prev, uint16_t* cur, uint16_t* sum,
                          Lanes& lowest, const StepLanes<Lanes>& shared, int D) {
  if (prev == nullptr) {
    first_step<kSums>(cost, cur, sum, D, lowest);
  } else {
    next_step<kSums>(cost, prev, cur, sum, D, lowest, shared);
  }
}

// kernels::path_step in 16-bit lanes; the element form's own step for fewer disparities than a vector holds.
template <class Lanes>
inline void path_step_in_lanes(const uint8_t* cost, const uint16_t* prev, uint16_t* cur, uint16_t* sum,
                               Lanes& lowest, const StepLanes<Lanes>& shared, const PathAggregationArgs& a,
                               bool overwrite) {
  const int D = a.disparities;
  if (D < lanes_in<Lanes>) return kernels::path_step(cost, prev, cur, sum, a, overwrite);
  if (sum == nullptr) return step_in_lanes<Sums::kLeave>(cost, prev, cur, sum, lowest, shared, D);
  if (overwrite) return step_in_lanes<Sums::kWrite>(cost, prev, cur, sum, lowest, shared, D);
  step_in_lanes<Sums::kAdd>(cost, prev, cur, sum, lowest, shared, D);
}

// Paths held as whole vectors (held_vectors), the places past D holding the pad, so that a step finds its
// neighbours at k ± 1 by moving lanes instead of reading back what the step before wrote (which waits for
// those writes whenever a read straddles two of them). A row's path stays in registers from step to step.
template <int N>
struct HeldPath {
  WidePathLanes value[N];
  WidePathLanes lowest;  // the least value, in every lane
};

// What every step of a launch shares: the penalties, and the pad with the lanes it takes.
struct HeldLanes : StepLanes<WidePathLanes> {
  HeldLanes(const PathAggregationArgs& a, int vectors)
      : StepLanes<WidePathLanes>(a), pad(WidePathLanes{} + kernels::kPathPad) {
    for (int i = 0; i < lanes_in<WidePathLanes>; ++i) {
      past_disparities[i] = (vectors - 1) * lanes_in<WidePathLanes> + i >= a.disparities ? 0xffff : 0;
    }
  }
  WidePathLanes pad;
  WidePathLanes past_disparities;  // the last vector's lanes past D
};

// One step of a held path (its first when `first`): the element form's step, and its sums.
template <Sums kSums, int N>
__attribute__((always_inline)) inline void held_step(HeldPath<N>& path, const uint8_t* cost, uint16_t* sum,
                                                     bool first, const HeldLanes& c) {
  constexpr int kLanes = lanes_in<WidePathLanes>;
  WidePathLanes next[N];
  WidePathLanes least_new = ~WidePathLanes{};
  const WidePathLanes jump = path.lowest + c.p2;
  for (int j = 0; j < N; ++j) {
    const WidePathLanes costs = load_costs<WidePathLanes>(cost + j * kLanes);
    WidePathLanes value = costs;
    if (!first) {
      const WidePathLanes below = moved_up(j > 0 ? path.value[j - 1] : c.pad, path.value[j]);
      const WidePathLanes above = moved_down(path.value[j], j + 1 < N ? path.value[j + 1] : c.pad);
      const WidePathLanes best = least(least(path.value[j], least(below, above) + c.p1), jump);
      value = costs + best - path.lowest;
    }
    if (j == N - 1) value = chosen(c.past_disparities, c.pad, value);
    next[j] = value;
    least_new = least(least_new, value);
    if (kSums == Sums::kWrite) store_path(sum + j * kLanes, value);
    if (kSums == Sums::kAdd) store_path(sum + j * kLanes, load_path<WidePathLanes>(sum + j * kLanes) + value);
  }
  for (int j = 0; j < N; ++j) path.value[j] = next[j];
  path.lowest = least_everywhere(least_new);
}

// Core rows r0 … r0 + R − 1 with their paths held, stepped side by side.
template <int N, int R>
inline void held_rows(const PathAggregationArgs& a, int r0) {
  const HeldLanes shared(a, N);
  HeldPath<N> path[R] = {};
  const long long row_pixels = a.width;
  const uint8_t* cost = a.cost + (a.core_begin + static_cast<long long>(r0)) * row_pixels * a.places;
  uint16_t* sum = a.sum + r0 * row_pixels * a.places;
  for (int n = 0; n < 2 * a.width; ++n) {  // left to right, then right to left
    const long long x = n < a.width ? n : 2 * a.width - 1 - n;
    for (int i = 0; i < R; ++i) {
      const long long place = (i * row_pixels + x) * a.places;
      if (n < a.width) {
        held_step<Sums::kWrite>(path[i], cost + place, sum + place, n == 0, shared);
      } else {
        held_step<Sums::kAdd>(path[i], cost + place, sum + place, n == a.width, shared);
      }
    }
  }
}

template <int N>
inline void held_rows_of(const PathAggregationArgs& a, int r0, int r1) {
  static_assert(kRowBand == 4, "a band's rows, one case each");
  switch (r1 - r0) {
    case 4:
      return held_rows<N, 4>(a, r0);
    case 3:
      return held_rows<N, 3>(a, r0);
    case 2:
      return held_rows<N, 2>(a, r0);
    default:
      return held_rows<N, 1>(a, r0);
  }
}

// Core rows r0 … r1 − 1, stepped side by side: each row's step reads the values its previous step has just
// written, and the other rows' steps between them give those writes time to land.
template <class Lanes>
inline void aggregate_rows_in(const PathAggregationArgs& a, int r0, int r1) {
  const int D = a.disparities;
  const StepLanes<Lanes> shared(a);
  uint16_t* prev[kRowBand];
  uint16_t* cur[kRowBand];
  Lanes lowest[kRowBand] = {};
  for (int r = r0; r < r1; ++r) kernels::padded_buffers(a.scratch, r, D, &prev[r - r0], &cur[r - r0]);
  for (int n = 0; n < 2 * a.width; ++n) {  // left to right, then right to left
    const long long x = n < a.width ? n : 2 * a.width - 1 - n;
    for (int r = r0; r < r1; ++r) {
      const int i = r - r0;
      const long long pixel = static_cast<long long>(r) * a.width + x;
      path_step_in_lanes(a.cost + (a.core_begin * static_cast<long long>(a.width) + pixel) * a.places,
                         n % a.width == 0 ? nullptr : prev[i], cur[i], a.sum + pixel * a.places, lowest[i],
                         shared, a, n < a.width);
      std::swap(prev[i], cur[i]);
    }
  }
}

// Step s of a band's walk down the strip (s < strip_rows) and back up. The down paths' values of the core
// rows wait in `held` (the thread's, for each band it takes: 384 KB at the defaults' 128 core rows and 96
// places, which the second-level cache holds) until the up paths reach their row and both go to the strip's
// sums together, so that those are read and written once. Sums are taken modulo 2^16, so the order of their
// terms leaves them the same.
struct ColumnStep {
  ColumnStep(const PathAggregationArgs& a, int s, uint16_t* held, long long band_row)
      : downward(s < a.strip_rows),
        n(s % a.strip_rows),
        y(downward ? n : a.strip_rows - 1 - n),
        core_row(y - a.core_begin),
        row_held(core_row >= 0 && core_row < a.core_rows ? held + core_row * band_row : nullptr) {}
  // Column i of the band's held values on this row; null off the core rows.
  uint16_t* held_at(int i, const PathAggregationArgs& a) const {
    return row_held == nullptr ? nullptr : row_held + static_cast<long long>(i) * a.places;
  }
  // After the up paths' step on a core row: the held values, by then the sum of both paths, to the strip's
  // sums; the first `values` of each pixel's places, those its paths wrote.
  void add_held(const PathAggregationArgs& a, int x0, int x1, int values) const {
    if (row_held == nullptr || downward) return;
    uint16_t* sum = a.sum + (static_cast<long long>(core_row) * a.width + x0) * a.places;
    const long long band = static_cast<long long>(x1 - x0) * a.places;
    if (values == a.places) {  // every place: the band's in one run
      for (long long i = 0; i < band; ++i) sum[i] = static_cast<uint16_t>(sum[i] + row_held[i]);
      return;
    }
    for (long long p = 0; p < band; p += a.places) {
      for (int k = 0; k < values; ++k) sum[p + k] = static_cast<uint16_t>(sum[p + k] + row_held[p + k]);
    }
  }
  bool downward;
  int n;  // steps taken in this direction
  int y;
  int core_row;
  uint16_t* row_held;
};

// Columns x0 … x1 − 1, each with its own scratch values, stepped row by row: step s of every column reads
// slot s mod 2 of its scratch and writes the other, as the element form's swaps do.
template <class Lanes>
inline void aggregate_column_band_in(const PathAggregationArgs& a, int x0, int x1, uint16_t* held) {
  const int D = a.disparities;
  const long long slot = D + 2;
  const long long band_row = static_cast<long long>(x1 - x0) * a.places;
  const StepLanes<Lanes> shared(a);
  Lanes lowest[kBand] = {};
  for (int x = x0; x < x1; ++x) {
    uint16_t* prev;
    uint16_t* cur;
    kernels::padded_buffers(a.scratch, x, D, &prev, &cur);
  }
  for (int s = 0; s < 2 * a.strip_rows; ++s) {  // top down, then bottom up
    const ColumnStep c(a, s, held, band_row);
    for (int x = x0; x < x1; ++x) {
      uint16_t* own = a.scratch + static_cast<long long>(x) * 2 * slot;
      const uint8_t* cost = a.cost + (static_cast<long long>(c.y) * a.width + x) * a.places;
      path_step_in_lanes(cost, c.n == 0 ? nullptr : own + (s % 2) * slot, own + (1 - s % 2) * slot,
                         c.held_at(x - x0, a), lowest[x - x0], shared, a, c.downward);
    }
    c.add_held(a, x0, x1, a.disparities);
  }
}

// The column form's walk with each column's path held as whole vectors (held_step), the band's paths side by
// side in the thread's memory from row to row.
template <int N>
inline void held_column_band(const PathAggregationArgs& a, int x0, int x1, uint16_t* held) {
  const HeldLanes shared(a, N);
  const long long band_row = static_cast<long long>(x1 - x0) * a.places;
  HeldPath<N> path[kBand] = {};
  for (int s = 0; s < 2 * a.strip_rows; ++s) {  // top down, then bottom up
    const ColumnStep c(a, s, held, band_row);
    const uint8_t* cost = a.cost + static_cast<long long>(c.y) * a.width * a.places;
    for (int x = x0; x < x1; ++x) {
      const uint8_t* own_cost = cost + static_cast<long long>(x) * a.places;
      uint16_t* own_held = c.held_at(x - x0, a);
      if (own_held == nullptr) {
        held_step<Sums::kLeave>(path[x - x0], own_cost, nullptr, c.n == 0, shared);
      } else if (c.downward) {
        held_step<Sums::kWrite>(path[x - x0], own_cost, own_held, c.n == 0, shared);
      } else {
        held_step<Sums::kAdd>(path[x - x0], own_cost, own_held, c.n == 0, shared);
      }
    }
    c.add_held(a, x0, x1, N * lanes_in<WidePathLanes>);
  }
}

// Both in wide lanes where a pixel has enough disparities to fill one; the rows held in registers where
// they fit.
QUORVA_MATCHER_CLONES void aggregate_rows(const PathAggregationArgs& a, int r0, int r1) {
  if (r1 <= r0) return;
  // A switch, not a lambda: behind one, a function the form calls stayed out of line, outside the clone.
  switch (held_vectors(a.disparities, a.places)) {
    case 1:
      return held_rows_of<1>(a, r0, r1);
    case 2:
      return held_rows_of<2>(a, r0, r1);
    case 3:
      return held_rows_of<3>(a, r0, r1);
    case 4:
      return held_rows_of<4>(a, r0, r1);
    default:
      break;
  }
  if (a.disparities >= lanes_in<WidePathLanes>) return aggregate_rows_in<WidePathLanes>(a, r0, r1);
  aggregate_rows_in<PathLanes>(a, r0, r1);
}
QUORVA_MATCHER_CLONES void aggregate_column_band(const PathAggregationArgs& a, int x0, int x1,
                                                 uint16_t* held) {
  switch (held_vectors(a.disparities, a.places)) {  // as for the rows
    case 1:
      return held_column_band<1>(a, x0, x1, held);
    case 2:
      return held_column_band<2>(a, x0, x1, held);
    case 3:
      return held_column_band<3>(a, x0, x1, held);
    case 4:
      return held_column_band<4>(a, x0, x1, held);
    default:
      break;
  }
  if (a.disparities >= lanes_in<WidePathLanes>)
    return aggregate_column_band_in<WidePathLanes>(a, x0, x1, held);
  aggregate_column_band_in<PathLanes>(a, x0, x1, held);
}

// A band of kRowBand core rows a chunk.
struct AggregateRowsForm {
  explicit AggregateRowsForm(const PathAggregationArgs& args) : a(args) {}
  int piece() const { return kRowBand; }
  long long elements() const { return fits_16_bits(a) ? a.core_rows : -1; }
  std::size_t scratch_bytes() const { return 0; }
  void operator()(int first, int end, device::Scratch&) const { aggregate_rows(a, first, end); }
  const PathAggregationArgs& a;
};

// A band of kBand columns a chunk.
struct AggregateColumnsForm {
  explicit AggregateColumnsForm(const PathAggregationArgs& args) : a(args) {}
  int piece() const { return kBand; }
  long long elements() const { return fits_16_bits(a) ? a.width : -1; }
  std::size_t scratch_bytes() const { return device::scratch_bytes_for<uint16_t>(held_values()); }
  void operator()(int first, int end, device::Scratch& scratch) const {
    aggregate_column_band(a, first, end, scratch.take<uint16_t>(held_values()));
  }
  std::size_t held_values() const {
    return static_cast<std::size_t>(std::max(a.core_rows, 0)) * kBand * std::max(a.places, 0);
  }
  const PathAggregationArgs& a;
};

}  // namespace

QUORVA_HOST_FORM(AggregateRows, AggregateRowsForm);
QUORVA_HOST_FORM(AggregateColumns, AggregateColumnsForm);

}  // namespace quorva::host_forms
