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

// The first eye's pixel x of the row: the first cheapest k, and whether its match is ambiguous.
int first_eye_choice(const SelectDisparityArgs& a, const uint16_t* own, long long pixel, int x,
                     bool* ambiguous) {
  const int D = a.disparities;
  // The cost above its index: the least key is the first of the cheapest, found by one minimum that runs in
  // vector lanes (indices stay below 2^16: the form takes no more disparities).
  std::uint32_t least = UINT32_MAX;
  for (int k = 0; k < D; ++k) least = std::min(least, static_cast<std::uint32_t>(own[k]) << 16 | k);
  const int best = static_cast<int>(least & 0xffffu);
  const int keep = 100 - a.uniqueness_percent;
  const int limit = own[best] * 100;
  int rival = 0;
  for (int k = 0; k < D; ++k) {
    const int apart = k > best ? k - best : best - k;
    rival |= apart > 1 && own[k] * keep < limit ? 1 : 0;
  }
  const int x2 = x + a.min_disparity + best;
  *ambiguous =
      rival != 0 || (x2 >= 0 && x2 < a.width &&
                     kernels::census_distance(a.census0[pixel], a.census1[pixel - x + x2]) > a.max_distance);
  return best;
}

// Core row r, of which the first `count` pixels belong to the launch. One walk over the row's sums in memory
// order makes both eyes' choices, so that each pixel's sums come from memory once.
QUORVA_MATCHER_CLONES void select_row(const SelectDisparityArgs& a, int r, int count, int* cost,
                                      int16_t* choice) {
  const int D = a.disparities;
  const uint16_t* sums = a.sum + static_cast<long long>(r) * a.width * D;
  const long long row = a.first_pixel + static_cast<long long>(r) * a.width;
  for (int x2 = 0; x2 < a.width; ++x2) {
    cost[x2] = INT_MAX;
    choice[x2] = -1;
  }
  for (int x = 0; x < a.width; ++x) {
    const uint16_t* own = sums + static_cast<long long>(x) * D;
    second_eye_candidates(a, own, x, cost, choice);
    if (x >= count) continue;
    bool ambiguous = false;
    a.first_k[row + x] = static_cast<int16_t>(first_eye_choice(a, own, row + x, x, &ambiguous));
    a.ambiguous[row + x] = ambiguous ? 1 : 0;
  }
  for (int x = 0; x < count; ++x) a.second_k[row + x] = choice[x];
}

// A chunk is a core row's pixels: the row's second-eye choices are made once for all of them.
struct SelectDisparityForm {
  explicit SelectDisparityForm(const SelectDisparityArgs& args) : a(args) {}
  int piece() const { return a.width; }
  long long elements() const {
    // Beyond these the element form's products of costs and percentages could leave an int.
    if (a.width < 1 || a.disparities < 1 || a.disparities > 0x10000 || a.uniqueness_percent < 0 ||
        a.uniqueness_percent > 100)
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
