// Host form of the adaptation luminance: sixteen windows sum their green samples side by side in the lanes
// of a vector, each lane adding its window's samples in the element form's order, so that every window
// gets the element form's sum and luminance.
#include <algorithm>

#include "host_forms/form_registration.h"
#include "host_forms/vector_lanes.h"
#include "kernels/adaptation_luminance_kernel.h"

namespace quorva::host_forms {
namespace {

using kernels::AdaptationLuminanceArgs;

// The green samples of windows first … first + kLanes − 1 as [m · W + n][lane], in the order the element
// form adds them; samples outside the image, and lanes past `windows`, read 0.
void gather_greens(const AdaptationLuminanceArgs& a, int first, int windows, float* out) {
  const int W = a.windowsize;
  for (int lane = 0; lane < kLanes; ++lane) {
    const int i = first + lane;
    const kernels::WindowOrigin o =
        kernels::window_origin(std::min(i, windows - 1), a.rgb_start, W, a.xthreads);
    for (int m = 0; m < W; ++m) {
      for (int n = 0; n < W; ++n) {
        out[(m * W + n) * kLanes + lane] =
            i < windows
                ? kernels::sample_or_zero(a.cuda_rgb, o.left + m, o.top + n, 1, a.xsamples, a.ysamples)
                : 0.0f;
      }
    }
  }
}

QUORVA_LANE_CLONES void sum_greens(const float* greens, int samples, float sums[kLanes]) {
  Lanes acc = {};
  for (int s = 0; s < samples; ++s) acc += load_lanes(greens + s * kLanes);
  store_lanes(sums, acc);
}

// kLanes windows a chunk, their greens gathered into the thread's scratch.
struct AdaptationLuminanceForm {
  int piece() const { return kLanes; }
  explicit AdaptationLuminanceForm(const AdaptationLuminanceArgs& args) : a(args) {}
  long long elements() const {
    if (a.windowsize <= 0 || a.xthreads <= 0) return -1;
    return static_cast<long long>(a.xthreads) * std::max(a.ythreads, 0);
  }
  std::size_t scratch_bytes() const { return device::scratch_bytes_for<float>(samples() * kLanes); }
  void operator()(int first, int end, device::Scratch& scratch) const {
    float* const greens = scratch.take<float>(samples() * kLanes);
    gather_greens(a, first, end, greens);
    float sums[kLanes];
    sum_greens(greens, static_cast<int>(samples()), sums);
    const float area = static_cast<float>(samples());
    for (int i = first; i < end; ++i)
      a.cuda_averagelum[i] = kernels::adaptation_luminance(sums[i - first] / area, a.DisplayHighestLum);
  }
  std::size_t samples() const { return static_cast<std::size_t>(a.windowsize) * a.windowsize; }
  const AdaptationLuminanceArgs& a;
};

}  // namespace

QUORVA_HOST_FORM(AdaptationLuminance, AdaptationLuminanceForm);

}  // namespace quorva::host_forms
