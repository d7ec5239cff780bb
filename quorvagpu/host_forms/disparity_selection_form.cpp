// The host form of the disparity choice: the element form's first-eye choices, ambiguity flags and
// second-eye choices, a core row at a time, so that both come from one walk over the row's sums instead of
// the second eye's diagonal walk per pixel.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "host_forms/form_registration.h"
#include "host_forms/matcher_lanes.h"
#include "kernels/disparity_selection_kernels.h"

namespace quorva::host_forms {
namespace {

using kernels::SelectDisparityArgs;
using std::int16_t;
using std::uint16_t;

// The first-eye pixel x1's part in the second eye's choices: for every second-eye pixel x2 = x1 + d it can
// match, the cheapest k so far (−1 while none). Walking the first eye's pixels from the left visits each
// x2's candidates in decreasing k, so a cost equal to the cheapest so far takes its place: the choice is the
// first of equal costs in increasing k, as the element form's.
void second_eye_candidates(const SelectDisparityArgs& a, const uint16_t* own, int x1, int* cost,
                           int16_t* choice) {
  const long long start = static_cast<long long>(x1) + a.min_disparity;
  const Candidates inside = candidates_inside(start, a.disparities, a.width);
  for (int k = inside.begin; k < inside.end; ++k) {
    const bool as_cheap = own[k] <= cost[start + k];
    cost[start + k] = as_cheap ? own[k] : cost[start + k];
    choice[start + k] = as_cheap ? static_cast<int16_t>(k) : choice[start + k];
  }
}

// Lane i holds i.
template <class Lanes>
Lanes lane_indices() {
  Lanes index{};
  for (int i = 0; i < lanes_in<Lanes>; ++i) index[i] = static_cast<uint16_t>(i);
  return index;
}

// Costs c with c · keep < limit are those up to the returned bound; none when it is negative.
long long rival_bound(int keep, int limit) {
  if (keep == 0) return limit > 0 ? 0xffff : -1;
  return std::min<long long>((static_cast<long long>(limit) + keep - 1) / keep - 1, 0xffff);
}

// The first eye's pixel x of the row: the first cheapest k, and whether its match is ambiguous. A least
// value, its first place and a rival are the same found twice in the lanes a pixel's last vector shares with
// the one before it.
template <class Lanes>
int first_eye_choice(const SelectDisparityArgs& a, const Lanes& lane_index, const uint16_t* own,
                     long long pixel, int x, bool* ambiguous) {
  typedef std::int16_t LaneMask __attribute__((vector_size(sizeof(Lanes))));  // all bits or none a lane
  constexpr int kLanes = lanes_in<Lanes>;
  const int D = a.disparities;
  Lanes lowest = ~Lanes{};
  each_vector<kLanes>(D, [&](int k) { lowest = least(lowest, load_path<Lanes>(own + k)); });
  lowest = least_everywhere(lowest);
  Lanes first = ~Lanes{};
  each_vector<kLanes>(D, [&](int k) {
    first =
        least(first, load_path<Lanes>(own + k) == lowest ? lane_index + static_cast<uint16_t>(k) : ~Lanes{});
  });
  const int best = least_everywhere(first)[0];
  const long long bound = rival_bound(100 - a.uniqueness_percent, own[best] * 100);
  bool rival = false;
  if (bound >= 0) {
    // A rival is more than one step from the choice: k − best + 1, taken modulo 2^16, above 2.
    const auto near = static_cast<uint16_t>(1 - best);
    LaneMask found{};
    each_vector<kLanes>(D, [&](int k) {
      const Lanes apart = lane_index + static_cast<uint16_t>(k) + near;
      found |= (load_path<Lanes>(own + k) <= static_cast<uint16_t>(bound)) & (apart > 2);
    });
    rival = least_everywhere(~__builtin_convertvector(found, Lanes))[0] == 0;
  }
  const int x2 = x + a.min_disparity + best;
  *ambiguous =
      rival || (x2 >= 0 && x2 < a.width &&
                kernels::census_distance(a.census0[pixel], a.census1[pixel - x + x2]) > a.max_distance);
  return best;
}

// Core row r, of which the first `count` pixels belong to the launch. One walk over the row's sums in memory
// order makes both eyes' choices, so that each pixel's sums come from memory once.
template <class Lanes>
inline void select_row_in(const SelectDisparityArgs& a, int r, int count, int* cost, int16_t* choice) {
  const Lanes lane_index = lane_indices<Lanes>();
  const uint16_t* sums = a.sum + static_cast<long long>(r) * a.width * a.stride;
  const long long row = a.first_pixel + static_cast<long long>(r) * a.width;
  for (int x2 = 0; x2 < a.width; ++x2) {
    cost[x2] = INT_MAX;
    choice[x2] = -1;
  }
  for (int x = 0; x < a.width; ++x) {
    const uint16_t* own = sums + static_cast<long long>(x) * a.stride;
    second_eye_candidates(a, own, x, cost, choice);
    if (x >= count) continue;
    bool ambiguous = false;
    a.first_k[row + x] = static_cast<int16_t>(first_eye_choice(a, lane_index, own, row + x, x, &ambiguous));
    a.ambiguous[row + x] = ambiguous ? 1 : 0;
  }
  for (int x = 0; x < count; ++x) a.second_k[row + x] = choice[x];
}

// In wide lanes where a pixel has enough disparities to fill one.
QUORVA_MATCHER_CLONES void select_row(const SelectDisparityArgs& a, int r, int count, int* cost,
                                      int16_t* choice) {
  if (a.disparities >= lanes_in<WidePathLanes>)
    return select_row_in<WidePathLanes>(a, r, count, cost, choice);
  select_row_in<PathLanes>(a, r, count, cost, choice);
}

// A chunk is a core row's pixels: the row's second-eye choices are made once for all of them.
struct SelectDisparityForm {
  explicit SelectDisparityForm(const SelectDisparityArgs& args) : a(args) {}
  int piece() const { return a.width; }
  long long elements() const {
    // Fewer disparities than a vector holds are the element form's, and so are more than the matcher ever
    // searches (2^15 − 1), well short of where the lanes' 16-bit indices and distances would wrap; beyond
    // the percentages here its products of costs and percentages could leave an int.
    if (a.width < 1 || a.disparities < kPathLanes || a.disparities > INT16_MAX || a.stride < a.disparities ||
        a.uniqueness_percent < 0 || a.uniqueness_percent > 100)
      return -1;
    return static_cast<long long>(a.width) * a.core_rows;
  }
  std::size_t scratch_bytes() const {
    return device::scratch_bytes_for<int>(a.width) + device::scratch_bytes_for<int16_t>(a.width);
  }
  void operator()(int first, int end, device::Scratch& scratch) const {
    int* cost = scratch.take<int>(a.width);
    int16_t* choice = scratch.take<int16_t>(a.width);
    select_row(a, first / a.width, end - first, cost, choice);
  }
  const SelectDisparityArgs& a;
};

}  // namespace

QUORVA_HOST_FORM(SelectDisparity, SelectDisparityForm);

}  // namespace quorva::host_forms
