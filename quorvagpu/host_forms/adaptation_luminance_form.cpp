// Host form of the adaptation luminance: sixteen windows sum their green samples side by side in the lanes
// of a vector, each lane adding its window's samples in the element form's order (column by column, down
// each column), so that every window gets the element form's sum and luminance. One column of the sixteen
// windows is gathered at a time, so the samples waiting to be added stay in the first-level cache whatever
// the window's size.
#include <algorithm>

#include "host_forms/form_registration.h"
#include "host_forms/vector_lanes.h"
#include "kernels/adaptation_luminance_kernel.h"

namespace quorva::host_forms {
namespace {

using kernels::AdaptationLuminanceArgs;

// Column m of the green samples of windows first … first + kLanes − 1 as [n][lane]; samples outside the
// image, and lanes past `windows`, read 0.
void gather_column(const AdaptationLuminanceArgs& a, const kernels::WindowOrigin* origins, int first,
                   int windows, int m, float* out) {
  const int W = a.windowsize;
  for (int lane = 0; lane < kLanes; ++lane) {
    const bool used = first + lane < windows;
    const kernels::WindowOrigin& o = origins[lane];
    for (int n = 0; n < W; ++n) {
      out[n * kLanes + lane] =
          used ? kernels::sample_or_zero(a.cuda_rgb, o.left + m, o.top + n, 1, a.xsamples, a.ysamples) : 0.0f;
    }
  }
}

QUORVA_LANE_CLONES void add_column(const float* greens, int samples, float sums[kLanes]) {
  Lanes acc = load_lanes(sums);
  for (int s = 0; s < samples; ++s) acc += load_lanes(greens + s * kLanes);
  store_lanes(sums, acc);
}

// kLanes windows a chunk, one column of their greens at a time in the thread's scratch.
struct AdaptationLuminanceForm {
  int piece() const { return kLanes; }
  explicit AdaptationLuminanceForm(const AdaptationLuminanceArgs& args) : a(args) {}
  long long elements() const {
    if (a.windowsize <= 0 || a.xthreads <= 0) return -1;
    return static_cast<long long>(a.xthreads) * std::max(a.ythreads, 0);
  }
  std::size_t scratch_bytes() const {
    return device::scratch_bytes_for<float>(static_cast<std::size_t>(a.windowsize) * kLanes);
  }
  void operator()(int first, int end, device::Scratch& scratch) const {
    const int W = a.windowsize;
    float* const column = scratch.take<float>(static_cast<std::size_t>(W) * kLanes);
    kernels::WindowOrigin origins[kLanes];
    for (int lane = 0; lane < kLanes; ++lane)
      origins[lane] = kernels::window_origin(std::min(first + lane, end - 1), a.rgb_start, W, a.xthreads);
    float sums[kLanes] = {};
    for (int m = 0; m < W; ++m) {
      gather_column(a, origins, first, end, m, column);
      add_column(column, W, sums);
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
