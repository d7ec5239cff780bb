/*
 * Replays the comparison of one window's band pixels in both transform modes, to explain why its
 * flag differs. Each neighbouring pair is scored through the kernel's helpers, using each mode's
 * own bands and contrast threshold. Pairs whose contribution differs between the modes are then
 * measured against the thresholds whose outcome flipped.
 */
#include "window_diagnosis.h"

#include <algorithm>
#include <cmath>

#include "kernels/contour_compare_kernel.h"

namespace quorva::bench {
namespace {

// What the comparison computes for one pair of band pixels in one mode.
struct PairFigures {
  float dE[2];
  float visibility;  // log10(100 · larger contrast) − the window's contrast threshold
  int contribution;
};

PairFigures pair_figures(const OffsetSnapshot& s, int k, int p, int q, float threshold, float high,
                         float low) {
  kernels::ContourCompareArgs a{};
  // Only the two image pointers are set, each one float past the start of its band, because the
  // helpers read through this argument struct.
  a.cuda_img0 = const_cast<float*>(s.bands[0][k].data()) + 1;
  a.cuda_img1 = const_cast<float*>(s.bands[1][k].data()) + 1;
  PairFigures f;
  f.dE[0] = kernels::band_colour_step(a.cuda_img0, p, q);
  f.dE[1] = kernels::band_colour_step(a.cuda_img1, p, q);
  const kernels::BandPairContrast contrast{a, p, q};
  // A positive visibility means the larger contrast, in log10 percent, clears the window's
  // threshold.
  f.visibility = log10f(100.0f * contrast()) - threshold;
  f.contribution = kernels::pair_contribution(f.dE[0], f.dE[1], high, low, threshold, contrast);
  return f;
}

}  // namespace

WindowDiagnosis diagnose_window(const CompareWorkspace& ws, const OffsetSnapshot& exact,
                                const OffsetSnapshot& fast, int k, int i, float threshold_high,
                                float threshold_low) {
  WindowDiagnosis d;
  // Window i occupies w·w consecutive band values starting at i·w·w.
  const int w = ws.level_table[k].level_windowsize;
  const OffsetSnapshot* modes[2] = {&exact, &fast};
  float thresholds[2];
  for (int m = 0; m < 2; ++m) {
    const float l0 = modes[m]->averagelum[0][i], l1 = modes[m]->averagelum[1][i];
    // Each mode's threshold comes from its own brighter eye's average luminance, so the modes can
    // differ in threshold as well as in band values.
    thresholds[m] = kernels::contrast_threshold(w, std::max(l0, l1));
  }
  const auto each_pair = [&](auto&& body) {
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < w; ++y) {
        // Each pixel is paired with its right, lower, lower-right and lower-left neighbours when
        // they lie in the window, so each neighbouring pair is visited once. With w = 4, i = 2, x
        // = 1 and y = 0, p = 33 pairs with 34, 37, 38 and 36.
        const int p = (i * w + y) * w + x;
        if (x + 1 < w) body(p, p + 1);
        if (y + 1 < w) body(p, p + w);
        if (y + 1 < w && x + 1 < w) body(p, p + w + 1);
        if (y + 1 < w && x >= 1) body(p, p + w - 1);
      }
    }
  };
  each_pair([&](int p, int q) {
    PairFigures f[2];
    for (int m = 0; m < 2; ++m) {
      f[m] = pair_figures(*modes[m], k, p, q, thresholds[m], threshold_high, threshold_low);
      d.balance[m] += f[m].contribution;
    }
    // Every pair counts toward the balances, but only pairs whose contribution differs are
    // measured.
    if (f[0].contribution == f[1].contribution) return;
    ++d.changed_pairs;
    for (int eye = 0; eye < 2; ++eye) {
      for (float t : {threshold_high, threshold_low}) {
        // The distance is taken from the exact mode's step, for each eye and threshold the fast
        // mode falls on the other side of. The largest distance over all pairs is kept, starting
        // from −1.
        if ((f[0].dE[eye] > t) != (f[1].dE[eye] > t))
          d.colour_step_distance =
              std::max(d.colour_step_distance, std::fabs(static_cast<double>(f[0].dE[eye]) - t));
      }
    }
    // The exact visibility is already log10 contrast minus the threshold, so its magnitude is the
    // distance.
    if ((f[0].visibility > 0) != (f[1].visibility > 0))
      d.contrast_distance = std::max(d.contrast_distance, std::fabs(static_cast<double>(f[0].visibility)));
  });
  return d;
}

}  // namespace quorva::bench
