// The host form of the vertical-offset search: the element form's sums of census distances for every
// vertical offset and disparity, a sample's distances to a run of disparities counted along one row of the
// second eye, in memory order.
#include <algorithm>
#include <cstdint>

#include "host_forms/form_registration.h"
#include "host_forms/matcher_lanes.h"
#include "kernels/parallax_window_kernels.h"

namespace quorva::host_forms {
namespace {

using kernels::VerticalOffsetArgs;

constexpr int kRun = 128;  // disparities whose window sums are kept at a time
constexpr int kOutside = kernels::kCensusBits / 2;

// The window sums of disparities k0 … k0 + count − 1 at vertical offset dy: for every sample of the window,
// its distances to the second eye's row dy lower, one candidate after the other.
void window_sums(const VerticalOffsetArgs& a, int x0, int y0, int dy, int k0, int count, long long* sums) {
  std::fill(sums, sums + count, 0LL);
  for (int y = y0; y < y0 + a.window && y < a.height; y += a.stride) {
    const int y2 = y + dy;
    for (int x = x0; x < x0 + a.window && x < a.width; x += a.stride) {
      if (y2 < 0 || y2 >= a.height) {
        for (int k = 0; k < count; ++k) sums[k] += kOutside;
        continue;
      }
      const std::uint64_t own = a.census0[static_cast<long long>(y) * a.width + x];
      const long long start = static_cast<long long>(x) + a.min_disparity + k0;
      const std::uint64_t* partners = a.census1 + static_cast<long long>(y2) * a.width;
      const Candidates inside = candidates_inside(start, count, a.width);
      for (int k = 0; k < inside.begin; ++k) sums[k] += kOutside;
      for (int k = inside.begin; k < inside.end; ++k)
        sums[k] += kernels::census_distance(own, partners[start + k]);
      for (int k = inside.end; k < count; ++k) sums[k] += kOutside;
    }
  }
}

// Window w: its sums offered to the search in the element form's order.
inline void search_window(const VerticalOffsetArgs& a, int w) {
  int x0 = 0;
  int y0 = 0;
  kernels::window_origin(w, a.windows_across, a.windows_down, a.window, &x0, &y0);
  kernels::OffsetSearch search;
  long long sums[kRun];
  for (int n = 0; n <= 2 * a.max_vertical; ++n) {
    const int dy = kernels::vertical_offset_tried(n);
    for (int k0 = 0; k0 < a.disparities; k0 += kRun) {
      const int count = std::min(kRun, a.disparities - k0);
      window_sums(a, x0, y0, dy, k0, count, sums);
      for (int k = 0; k < count; ++k) kernels::offer_match(search, sums[k], dy);
    }
  }
  kernels::record_vertical_offset(a, w, search);
}

QUORVA_MATCHER_CLONES void vertical_offset_window(const VerticalOffsetArgs& a, int w) { search_window(a, w); }

QUORVA_COUNTING_LANES_FORM void vertical_offset_window_counting(const VerticalOffsetArgs& a, int w) {
  search_window(a, w);
}

// A window a chunk.
struct VerticalOffsetForm {
  explicit VerticalOffsetForm(const VerticalOffsetArgs& args) : a(args) {}
  int piece() const { return 1; }
  long long elements() const {
    return a.stride < 1 ? -1 : static_cast<long long>(a.windows_across) * a.windows_down;
  }
  std::size_t scratch_bytes() const { return 0; }
  void operator()(int w, int, device::Scratch&) const {
    by_bit_counting(vertical_offset_window, vertical_offset_window_counting, a, w);
  }
  const VerticalOffsetArgs& a;
};

}  // namespace

QUORVA_HOST_FORM(VerticalOffset, VerticalOffsetForm);

}  // namespace quorva::host_forms
