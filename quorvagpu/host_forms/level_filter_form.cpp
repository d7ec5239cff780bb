// Host form of the level filter: each window's kept frequencies are rows of consecutive cells in both the
// source spectrum and the level's spectrum, so the products run over whole rows in vector lanes, with the
// filter weights spread over the six floats of each cell once per launch. Every float is the element
// form's product.
#include <algorithm>
#include <vector>

#include "host_forms/form_registration.h"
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

// One window a chunk; the runs and their weights are made once per launch.
struct LevelFilterForm {
  int piece() const { return 1; }
  explicit LevelFilterForm(const LevelFilterArgs& args) : a(args) {
    if (a.windowsize <= 0) return;
    const int W = a.orig_windowsize;
    const int w = a.windowsize;
    const int h = kernels::crop_half_width(w);
    // Row b of the level keeps columns below h and from h + (W − w) on of source row B: two runs a row.
    weights.resize(static_cast<std::size_t>(w) * w * 6);
    for (int b = 0; b < w; ++b) {
      const int B = b < h ? b : b + (W - w);
      for (int a_col = 0; a_col < w; ++a_col) {
        const int A = a_col < h ? a_col : a_col + (W - w);
        for (int k = 0; k < 6; ++k) weights[(b * w + a_col) * 6 + k] = a.Cuda_Freq_filter[B * W + A];
      }
      const int first = std::min(h, w);
      runs.push_back({B * W * 6, b * w * 6, b * w * 6, first * 6});
      if (first < w)
        runs.push_back({(B * W + h + (W - w)) * 6, (b * w + h) * 6, (b * w + h) * 6, (w - h) * 6});
    }
  }
  long long elements() const { return a.windowsize <= 0 ? -1 : a.totalthreads; }
  std::size_t scratch_bytes() const { return 0; }
  void operator()(int i, int, device::Scratch&) const {
    const float* source = a.cuda_rgbpyr + kernels::cell_offset(i, a.orig_windowsize, 0, 0);
    float* target = a.cuda_rgbpyr + a.pyr_start + kernels::cell_offset(i, a.windowsize, 0, 0);
    for (const Run& r : runs)
      scale_run(source + r.source, weights.data() + r.weight, target + r.target, r.length);
  }
  const LevelFilterArgs& a;
  std::vector<float> weights;
  std::vector<Run> runs;
};

}  // namespace

QUORVA_HOST_FORM(FilterLevels, LevelFilterForm);

}  // namespace quorva::host_forms
