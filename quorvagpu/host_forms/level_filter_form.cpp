#include "host_forms/level_filter_form.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "device/host_launch_loop.h"
#include "host_forms/vector_lanes.h"
#include "kernels/fourier_kernels.h"

namespace quorva::host_forms {
namespace {

using kernels::LevelFilterArgs;

// A run of floats a window copies, scaled float by float: from `source` floats into the window's source
// spectrum to `target` floats into its level spectrum, with weights from `weight` on.
struct Run {
  int source;
  int target;
  int weight;
  int length;
};

QUORVA_LANE_CLONES void scale_run(const float* source, const float* weights, float* target, int length) {
#pragma omp simd
  for (int x = 0; x < length; ++x) target[x] = source[x] * weights[x];
}

}  // namespace

void run_level_filter(int blocks, int block_size, const void* args) {
  const auto& a = *static_cast<const LevelFilterArgs*>(args);
  if (a.threads != block_size || a.windowsize <= 0) {
    device::run_each_index_on_host<LevelFilterArgs, kernels::filter_fourier_pyr_levels_cuda_kernel>(
        blocks, block_size, &a);
    return;
  }
  const std::int64_t covered = static_cast<std::int64_t>(blocks) * block_size;
  const int windows =
      static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(covered, a.totalthreads)));
  const int W = a.orig_windowsize;
  const int w = a.windowsize;
  const int h = kernels::crop_half_width(w);
  // Row b of the level keeps columns below h and from h + (W − w) on of source row B: two runs a row.
  std::vector<float> weights(static_cast<std::size_t>(w) * w * 6);
  std::vector<Run> runs;
  for (int b = 0; b < w; ++b) {
    const int B = b < h ? b : b + (W - w);
    for (int a_col = 0; a_col < w; ++a_col) {
      const int A = a_col < h ? a_col : a_col + (W - w);
      for (int k = 0; k < 6; ++k) weights[(b * w + a_col) * 6 + k] = a.Cuda_Freq_filter[B * W + A];
    }
    const int first = std::min(h, w);
    runs.push_back({B * W * 6, b * w * 6, b * w * 6, first * 6});
    if (first < w) runs.push_back({(B * W + h + (W - w)) * 6, (b * w + h) * 6, (b * w + h) * 6, (w - h) * 6});
  }
#pragma omp parallel for schedule(static)
  for (int i = 0; i < windows; ++i) {
    const float* source = a.cuda_rgbpyr + kernels::cell_offset(i, W, 0, 0);
    float* target = a.cuda_rgbpyr + a.pyr_start + kernels::cell_offset(i, w, 0, 0);
    for (const Run& r : runs)
      scale_run(source + r.source, weights.data() + r.weight, target + r.target, r.length);
  }
}

}  // namespace quorva::host_forms
