// Host form of the adaptation luminance: sixteen windows a chunk, each summing its green samples in the
// element form's order (column by column, down each column), so that every window gets the element form's
// sum and luminance. Four windows are summed side by side, in four independent chains of additions, with
// their samples read straight from the image: a column of four windows touches few enough lines of the
// image that they stay in the first-level cache until the next column reads them again. A window that
// reaches past the image (the last column and row of the grid at some sampling offsets) takes the element
// form's own sum instead, and its place in the four meanwhile sums an inside window whose result is dropped.
#include <algorithm>

#include "host_forms/form_registration.h"
#include "host_forms/vector_lanes.h"
#include "kernels/adaptation_luminance_kernel.h"

namespace quorva::host_forms {
namespace {

using kernels::AdaptationLuminanceArgs;

// The sums of windows that lie inside the image: `starts` holds where each window starts, in floats from
// `greens`, and a step down is `row` floats. Four at a time: eight or sixteen were slower at a window of 133
// (3840 × 2160 at -d 3840), whose columns then no longer fit the first-level cache.
constexpr int kGroup = 4;
void add_inside_windows(const float* greens, const int starts[kLanes], int W, int row, float sums[kLanes]) {
  for (int g = 0; g < kLanes; g += kGroup) {
    float acc[kGroup];
    for (int l = 0; l < kGroup; ++l) acc[l] = sums[g + l];
    for (int m = 0; m < W; ++m) {
      for (int n = 0; n < W; ++n) {
        const float* at = greens + n * row + 3 * m;
        for (int l = 0; l < kGroup; ++l) acc[l] += at[starts[g + l]];
      }
    }
    for (int l = 0; l < kGroup; ++l) sums[g + l] = acc[l];
  }
}

// kLanes windows a chunk.
struct AdaptationLuminanceForm {
  int piece() const { return kLanes; }
  explicit AdaptationLuminanceForm(const AdaptationLuminanceArgs& args) : a(args) {}
  long long elements() const {
    if (a.windowsize <= 0 || a.xthreads <= 0) return -1;
    return static_cast<long long>(a.xthreads) * std::max(a.ythreads, 0);
  }
  std::size_t scratch_bytes() const { return 0; }
  void operator()(int first, int end, device::Scratch&) const {
    const int W = a.windowsize;
    kernels::WindowOrigin origins[kLanes];
    bool inside[kLanes];
    int starts[kLanes];
    int some_inside = -1;
    for (int lane = 0; lane < kLanes; ++lane) {
      const kernels::WindowOrigin o =
          kernels::window_origin(std::min(first + lane, end - 1), a.rgb_start, W, a.xthreads);
      origins[lane] = o;
      inside[lane] = o.left + W <= a.xsamples && o.top + W <= a.ysamples;
      starts[lane] = 3 * (o.top * a.xsamples + o.left);
      if (inside[lane]) some_inside = starts[lane];
    }
    float sums[kLanes] = {};
    if (some_inside >= 0) {
      for (int lane = 0; lane < kLanes; ++lane) {
        if (!inside[lane]) starts[lane] = some_inside;
      }
      add_inside_windows(a.cuda_rgb + 1, starts, W, 3 * a.xsamples, sums);
    }
    for (int lane = 0; lane < end - first; ++lane) {
      if (!inside[lane]) sums[lane] = kernels::window_green_sum(a, origins[lane]);
    }
    const float area = static_cast<float>(W * W);
    for (int i = first; i < end; ++i)
      a.cuda_averagelum[i] = kernels::adaptation_luminance(sums[i - first] / area, a.DisplayHighestLum);
  }
  const AdaptationLuminanceArgs& a;
};

}  // namespace

QUORVA_HOST_FORM(AdaptationLuminance, AdaptationLuminanceForm);

}  // namespace quorva::host_forms
