// The host form of the matcher's cost volume: the element form's census distances, a pixel's candidates
// inside the image counted as one run of the second eye's row.
#include <cstdint>

#include "host_forms/form_registration.h"
#include "host_forms/matcher_lanes.h"
#include "kernels/semi_global_kernels.h"

namespace quorva::host_forms {
namespace {

using kernels::MatchCostArgs;

// Pixels first … end − 1 of the strip. Candidate k of pixel x is the second eye's pixel x + min_disparity + k
// of the same row; those beyond the image, and the places beyond the disparities, cost every bit, as in the
// element form.
inline void pixel_costs(const MatchCostArgs& a, int first, int end) {
  const int D = a.disparities;
  for (int i = first; i < end; ++i) {
    const int x = i % a.width;
    const long long row = static_cast<long long>(a.strip_top + i / a.width) * a.width;
    const std::uint64_t own = a.census0[row + x];
    const long long start = static_cast<long long>(x) + a.min_disparity;
    const Candidates inside = candidates_inside(start, D, a.width);
    std::uint8_t* out = a.cost + static_cast<long long>(i) * a.places;
    for (int k = 0; k < inside.begin; ++k) out[k] = kernels::kCensusBits;
    const std::uint64_t* partners = a.census1 + row;
    for (int k = inside.begin; k < inside.end; ++k) {
      out[k] = static_cast<std::uint8_t>(kernels::census_distance(own, partners[start + k]));
    }
    for (int k = inside.end; k < a.places; ++k) out[k] = kernels::kCensusBits;
  }
}

QUORVA_MATCHER_CLONES void match_cost_pixels(const MatchCostArgs& a, int first, int end) {
  pixel_costs(a, first, end);
}

QUORVA_COUNTING_LANES_FORM void match_cost_pixels_counting(const MatchCostArgs& a, int first, int end) {
  pixel_costs(a, first, end);
}

void match_costs(const MatchCostArgs& a, int first, int end) {
  by_bit_counting(match_cost_pixels, match_cost_pixels_counting, a, first, end);
}

// Fewer places than disparities are the element form's (which writes only the places).
long long strip_pixels(const MatchCostArgs& a) {
  return a.places < a.disparities ? -1 : static_cast<long long>(a.width) * a.strip_rows;
}

}  // namespace

QUORVA_HOST_FORM(MatchCost, IndependentElements<MatchCostArgs, strip_pixels, match_costs>);

}  // namespace quorva::host_forms
