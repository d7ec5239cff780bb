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
  constexpr int kLanes = lanes_in<Lanes>;
  const int D = a.disparities;
  Lanes lowest = ~Lanes{};
  each_vector<kLanes>(D, [&](int k) { lowest = least(lowest, load_path<Lanes>(own + k)); });
  lowest = least_everywhere(lowest);
  Lanes first = ~Lanes{};
  each_vector<kLanes>(D, [&](int k) {
    first = least(first, chosen(zero_lanes(load_path<Lanes>(own + k) - lowest),
                                lane_index + static_cast<uint16_t>(k), ~Lanes{}));
  });
  const int best = least_everywhere(first)[0];
  const long long bound = rival_bound(100 - a.uniqueness_percent, own[best] * 100);
  bool rival = false;
  if (bound >= 0) {
    // A rival is more than one step from the choice: k − best + 1, taken modulo 2^16, above 2.
    const Lanes near = Lanes{} + static_cast<uint16_t>(1 - best);
    const Lanes cheap = Lanes{} + static_cast<uint16_t>(bound);
    const Lanes two = Lanes{} + 2;
    Lanes found{};
    each_vector<kLanes>(D, [&](int k) {
      const Lanes apart = lane_index + static_cast<uint16_t>(k) + near;
      found |= at_most(load_path<Lanes>(own + k), cheap) & ~at_most(apart, two);
    });
    rival = least_everywhere(~found)[0] == 0;
  }
  const int x2 = x + a.min_disparity + best;
  *ambiguous =
      rival || (x2 >= 0 && x2 < a.width &&
                kernels::census_distance(a.census0[pixel], a.census1[pixel - x + x2]) > a.max_distance);
  return best;
}

// The second eye's choices of a row, the first eye's pixels taken from the left, kept in memory: for every
// second-eye pixel the cheapest k so far, in `cost` and `choice`.
struct SecondEyeInMemory {
  SecondEyeInMemory(const SelectDisparityArgs& args, int* cost_of, int16_t* choice_of)
      : a(args), cost(cost_of), choice(choice_of) {
    for (int x2 = 0; x2 < a.width; ++x2) {
      cost[x2] = INT_MAX;
      choice[x2] = -1;
    }
  }
  void take(const uint16_t* own, int x) { second_eye_candidates(a, own, x, cost, choice); }
  void finish() {}
  const SelectDisparityArgs& a;
  int* cost;
  int16_t* choice;
};

// The same choices with the second-eye pixels that the first eye's pixel x reaches held in registers: lane
// k of the window stands for x + min_disparity + k, so that the pixel's sums meet their candidates lane for
// lane. After each pixel the window moves one lane down, and the second-eye pixel leaving it, which no later
// first-eye pixel reaches, has its choice. Lanes past the disparities hold no candidate.
template <int N>
struct SecondEyeHeld {
  SecondEyeHeld(const SelectDisparityArgs& args, int16_t* choice_of) : a(args), choice(choice_of) {
    for (int j = 0; j < N; ++j) {
      index[j] = lane_indices<WidePathLanes>() + static_cast<uint16_t>(j * lanes_in<WidePathLanes>);
      window_cost[j] = window_choice[j] = none;
    }
    for (int x2 = 0; x2 < a.width; ++x2) choice[x2] = -1;
  }
  void take(const uint16_t* own, int x) {
    const long long start = static_cast<long long>(x) + a.min_disparity;
    const Candidates inside = candidates_inside(start, a.disparities, a.width);
    // k − begin < end − begin, taken modulo 2^16.
    const WidePathLanes begin = WidePathLanes{} + static_cast<uint16_t>(inside.begin);
    const WidePathLanes count = WidePathLanes{} + static_cast<uint16_t>(inside.end - inside.begin);
    for (int j = 0; j < N; ++j) {
      const WidePathLanes sums = load_path<WidePathLanes>(own + j * lanes_in<WidePathLanes>);
      const WidePathLanes as_cheap = at_most(sums, window_cost[j]) & ~at_most(count, index[j] - begin);
      window_cost[j] = chosen(as_cheap, sums, window_cost[j]);
      window_choice[j] = chosen(as_cheap, index[j], window_choice[j]);
    }
    if (start >= 0 && start < a.width) choice[start] = static_cast<int16_t>(window_choice[0][0]);
    for (int j = 0; j < N; ++j) {
      window_cost[j] = moved_down(window_cost[j], j + 1 < N ? window_cost[j + 1] : none);
      window_choice[j] = moved_down(window_choice[j], j + 1 < N ? window_choice[j + 1] : none);
    }
  }
  // The second-eye pixels still in the window after the row's last first-eye pixel.
  void finish() {
    const long long start = static_cast<long long>(a.width) + a.min_disparity;
    for (int j = 0; j < N; ++j) {
      for (int i = 0; i < lanes_in<WidePathLanes>; ++i) {
        const long long x2 = start + j * lanes_in<WidePathLanes> + i;
        if (x2 >= 0 && x2 < a.width) choice[x2] = static_cast<int16_t>(window_choice[j][i]);
      }
    }
  }
  const WidePathLanes none = ~WidePathLanes{};  // the dearest cost, and k −1
  const SelectDisparityArgs& a;
  int16_t* choice;
  WidePathLanes index[N];  // k of every lane
  WidePathLanes window_cost[N];
  WidePathLanes window_choice[N];
};

// Core row r, of which the first `count` pixels belong to the launch. One walk over the row's sums in memory
// order makes both eyes' choices, so that each pixel's sums come from memory once.
template <class Lanes, class SecondEye>
inline void select_row_in(const SelectDisparityArgs& a, int r, int count, SecondEye&& second_eye) {
  const Lanes lane_index = lane_indices<Lanes>();
  const uint16_t* sums = a.sum + static_cast<long long>(r) * a.width * a.places;
  const long long row = a.first_pixel + static_cast<long long>(r) * a.width;
  for (int x = 0; x < a.width; ++x) {
    const uint16_t* own = sums + static_cast<long long>(x) * a.places;
    second_eye.take(own, x);
    if (x >= count) continue;
    bool ambiguous = false;
    a.first_k[row + x] = static_cast<int16_t>(first_eye_choice(a, lane_index, own, row + x, x, &ambiguous));
    a.ambiguous[row + x] = ambiguous ? 1 : 0;
  }
  second_eye.finish();
  for (int x = 0; x < count; ++x) a.second_k[row + x] = second_eye.choice[x];
}

// In wide lanes where a pixel has enough disparities to fill one, the second eye's candidates held in
// registers where they fit.
QUORVA_MATCHER_CLONES void select_row(const SelectDisparityArgs& a, int r, int count, int* cost,
                                      int16_t* choice) {
  switch (held_vectors(a.disparities, a.places)) {  // as in the row paths' form
    case 1:
      return select_row_in<WidePathLanes>(a, r, count, SecondEyeHeld<1>(a, choice));
    case 2:
      return select_row_in<WidePathLanes>(a, r, count, SecondEyeHeld<2>(a, choice));
    case 3:
      return select_row_in<WidePathLanes>(a, r, count, SecondEyeHeld<3>(a, choice));
    case 4:
      return select_row_in<WidePathLanes>(a, r, count, SecondEyeHeld<4>(a, choice));
    default:
      break;
  }
  if (a.disparities >= lanes_in<WidePathLanes>)
    return select_row_in<WidePathLanes>(a, r, count, SecondEyeInMemory(a, cost, choice));
  select_row_in<PathLanes>(a, r, count, SecondEyeInMemory(a, cost, choice));
}

// A chunk is a core row's pixels: the row's second-eye choices are made once for all of them.
struct SelectDisparityForm {
  explicit SelectDisparityForm(const SelectDisparityArgs& args) : a(args) {}
  int piece() const { return a.width; }
  long long elements() const {
    // Fewer disparities than a vector holds are the element form's, and so are more than the matcher ever
    // searches (2^15 − 1), well short of where the lanes' 16-bit indices and distances would wrap; beyond
    // the percentages here its products of costs and percentages could leave an int.
    if (a.width < 1 || a.disparities < kPathLanes || a.disparities > INT16_MAX || a.places < a.disparities ||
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
