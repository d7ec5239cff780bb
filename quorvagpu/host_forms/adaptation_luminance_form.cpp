#include "host_forms/adaptation_luminance_form.h"

#include <algorithm>
#include <cstdint>

#include "device/host_launch_loop.h"
#include "host_forms/thread_scratch.h"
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

}  // namespace

void run_adaptation_luminance(int blocks, int block_size, const void* args) {
  const auto& a = *static_cast<const AdaptationLuminanceArgs*>(args);
  if (a.threads != block_size || a.windowsize <= 0 || a.xthreads <= 0) {
    device::run_each_index_on_host<AdaptationLuminanceArgs, kernels::AverWindowLum_PerIT_cuda_kernel>(
        blocks, block_size, &a);
    return;
  }
  const std::int64_t covered = static_cast<std::int64_t>(blocks) * block_size;
  const std::int64_t grid = static_cast<std::int64_t>(a.xthreads) * std::max(a.ythreads, 0);
  const int windows = static_cast<int>(std::min(covered, grid));
  const int groups = (windows + kLanes - 1) / kLanes;
  const int samples = a.windowsize * a.windowsize;
  const float area = static_cast<float>(samples);
  ThreadScratch scratch(static_cast<std::size_t>(samples) * kLanes);
#pragma omp parallel num_threads(scratch.threads())
  {
    float* const greens = scratch.of_this_thread();
#pragma omp for schedule(dynamic, 1)
    for (int g = 0; g < groups; ++g) {
      gather_greens(a, g * kLanes, windows, greens);
      float sums[kLanes];
      sum_greens(greens, samples, sums);
      for (int lane = 0; lane < kLanes && g * kLanes + lane < windows; ++lane) {
        a.cuda_averagelum[g * kLanes + lane] =
            kernels::adaptation_luminance(sums[lane] / area, a.DisplayHighestLum);
      }
    }
  }
}

}  // namespace quorva::host_forms
