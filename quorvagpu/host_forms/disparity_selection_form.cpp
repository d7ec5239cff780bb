// The host form of the disparity choice: the element form's first-eye choices, ambiguity flags and
// second-eye choices, a core row at a time, so that the second eye's choices come from one pass over the
// row's sums in memory order instead of a diagonal walk per pixel.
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

// For every second-eye pixel x2 of core row r: the cheapest k among the first-eye pixels x2 − d, the first
// of equal costs in increasing k (−1 when none exists). Walking the first eye's pixels from the right
// visits each x2's candidates in increasing k.
void second_eye_choices(const SelectDisparityArgs& a, const uint16_t* sums, int* cost, int16_t* choice) {
  const int D = a.disparities;
  for (int x2 = 0; x2 < a.width; ++x2) {
    cost[x2] = INT_MAX;
    choice[x2] = -1;
  }
  for (int x1 = a.width - 1; x1 >= 0; --x1) {
    const long long start = static_cast<long long>(x1) + a.min_disparity;
    const Candidates inside = candidates_inside(start, D, a.width);
    const uint16_t* own = sums + static_cast<long long>(x1) * D;
    for (int k = inside.begin; k < inside.end; ++k) {
      const bool cheaper = own[k] < cost[start + k];
      cost[start + k] = cheaper ? own[k] : cost[start + k];
      choice[start + k] = cheaper ? static_cast<int16_t>(k) : choice[start + k];
    }
  }
}

// The first eye's pixel x of the row: the first cheapest k, and whether its match is ambiguous.
int first_eye_choice(const SelectDisparityArgs& a, const uint16_t* own, long long pixel, int x,
                     bool* ambiguous) {
  const int D = a.disparities;
  uint16_t lowest = own[0];
  for (int k = 1; k < D; ++k) lowest = std::min(lowest, own[k]);
  int best = D;
  for (int k = 0; k < D; ++k) best = std::min(best, own[k] == lowest ? k : D);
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

// Core row r, of which the first `count` pixels belong to the launch.
QUORVA_MATCHER_CLONES void select_row(const SelectDisparityArgs& a, int r, int count, int* cost,
                                      int16_t* choice) {
  const uint16_t* sums = a.sum + static_cast<long long>(r) * a.width * a.disparities;
  second_eye_choices(a, sums, cost, choice);
  const long long row = a.first_pixel + static_cast<long long>(r) * a.width;
  for (int x = 0; x < count; ++x) {
    bool ambiguous = false;
    const int best =
        first_eye_choice(a, sums + static_cast<long long>(x) * a.disparities, row + x, x, &ambiguous);
    a.first_k[row + x] = static_cast<int16_t>(best);
    a.ambiguous[row + x] = ambiguous ? 1 : 0;
    a.second_k[row + x] = choice[x];
  }
}

// A chunk is a core row's pixels: the row's second-eye choices are made once for all of them.
struct SelectDisparityForm {
  explicit SelectDisparityForm(const SelectDisparityArgs& args) : a(args) {}
  int piece() const { return a.width; }
  long long elements() const {
    // Beyond these the element form's products of costs and percentages could leave an int.
    if (a.width < 1 || a.disparities < 1 || a.uniqueness_percent < 0 || a.uniqueness_percent > 100) return -1;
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
