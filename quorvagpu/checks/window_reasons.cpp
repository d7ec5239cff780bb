/*
 * Explains, on the host, each counted flagged window of the sampling offset just run, starting
 * from the merged plane already in host_result. On the first flagged window it copies the offset's
 * level result planes and both eyes' adaptation luminances back once, relying on the device still
 * holding this offset's values. For each flagged window it walks the levels coarsest first. For
 * every level whose plane is nonzero there, it copies that window's bands of both eyes and replays
 * the comparison kernel's pair visit, counting matched and unmatched visible pairs.
 */
#include "checks/window_reasons.h"

#include "kernels/contour_compare_kernel.h"

namespace quorva {
namespace {

bool copy_back(device::Backend& backend, std::vector<float>& host, const float* device_floats,
               std::size_t floats) {
  host.resize(floats);
  return backend.memcpy_to_host(host.data(), device_floats, floats * sizeof(float));
}

// The offset's planes that every flagged window's reasons read.
struct OffsetPlanes {
  std::vector<float> levels;  // the level result planes, coarsest first, as the merge reads them
  std::vector<float> averagelum[2];
};

// The reason of one level that flagged window i: its pairs counted with the comparison kernel's arithmetic
// on a copy of the window's bands.
bool level_reason(device::Backend& backend, const CompareWorkspace& ws, const OffsetPlanes& planes, int k,
                  int i, float threshold_high, float threshold_low, LevelReason& reason) {
  const LevelInfo& level = ws.level_table[k];
  const int w = level.level_windowsize;
  // Each band pixel holds six floats, so one window's bands take 6·w² floats; with w = 9 that is
  // 486, and window i starts i·486 floats into the level.
  const std::size_t band_floats = static_cast<std::size_t>(6) * w * w;
  std::vector<float> bands[2];
  for (int g = 0; g < 2; ++g) {
    if (!copy_back(backend, bands[g], ws.dev_pyr[g] + level.level_offset + band_floats * i, band_floats))
      return false;
  }
  float lum0 = planes.averagelum[0][i];
  float lum1 = planes.averagelum[1][i];
  // The kernel's view of this one window: window 0 of bands that start at slot 1 of its first pixel.
  const kernels::ContourCompareArgs a{
      0, threshold_high, threshold_low, &lum0, &lum1, bands[0].data() + 1, bands[1].data() + 1, nullptr, w,
      1};
  reason.level = k;
  reason.level_windowsize = w;
  reason.adaptation_luminance[0] = lum0;
  reason.adaptation_luminance[1] = lum1;
  reason.contrast_threshold = kernels::window_contrast_threshold(a, 0);
  reason.matched_pairs = 0;
  reason.unmatched_visible_pairs = 0;
  kernels::visit_window_pairs(a, 0, reason.contrast_threshold, [&](int contribution) {
    if (contribution > 0) ++reason.matched_pairs;
    if (contribution < 0) ++reason.unmatched_visible_pairs;
  });
  return true;
}

}  // namespace

bool gather_flagged_windows(device::Backend& backend, const CompareWorkspace& ws, int offset_index,
                            const SamplingOffset& offset, float threshold_high, float threshold_low,
                            std::vector<FlaggedWindow>& windows) {
  const int count = ws.windows();
  const int levels = ws.endlevel - ws.startlevel;
  OffsetPlanes planes;
  // The planes are copied lazily, so an offset with no counted flags makes no copies from the
  // device.
  bool copied = false;
  for (int row = 0; row < ws.y_threads; ++row) {
    for (int column = 0; column < ws.x_threads; ++column) {
      const int i = row * ws.x_threads + column;
      if (!counts_window(ws, column, row) || !(ws.host_result[i] > 100.0)) continue;
      if (!copied) {
        if (!copy_back(backend, planes.levels, ws.dev_pyr[0], static_cast<std::size_t>(levels) * count) ||
            !copy_back(backend, planes.averagelum[0], ws.dev_averagelum[0], count) ||
            !copy_back(backend, planes.averagelum[1], ws.dev_averagelum[1], count))
          return false;
        copied = true;
      }
      FlaggedWindow window;
      window.offset = offset_index;
      window.column = column;
      window.row = row;
      window.left = offset.ox + column * ws.windowsize;
      window.top = offset.oy + row * ws.windowsize;
      for (int k = ws.endlevel - 1; k >= ws.startlevel; --k) {
        // Level k's plane is number endlevel − 1 − k; with startlevel 1 and endlevel 4, level 3
        // reads plane 0 and level 1 reads plane 2, and a zero there means that level did not flag
        // the window.
        if (planes.levels[static_cast<std::size_t>(ws.endlevel - 1 - k) * count + i] == 0.0f) continue;
        LevelReason reason;
        if (!level_reason(backend, ws, planes, k, i, threshold_high, threshold_low, reason)) return false;
        window.levels.push_back(reason);
      }
      windows.push_back(std::move(window));
    }
  }
  return true;
}

}  // namespace quorva
