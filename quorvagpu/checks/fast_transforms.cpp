/*
 * Launches the screening mode's separable transforms. The forward pair (rows, then columns) turns
 * one image's windows at a sampling offset into spectra limited to the used frequencies. The
 * inverse pair (columns, then rows) applies one level's filter and writes that level's band images
 * into the image's pyramid. Both pairs pass their intermediate through the level-0 region of
 * dev_pyr[1], where the second launch of each pair reads what the first wrote.
 */
#include "checks/fast_transforms.h"

#include "checks/kernel_catalogue.h"

namespace quorva {
namespace {

// The highest frequency, along either axis, that the used levels keep: −m … m of the largest used level
// (level windows are odd).
int used_half(const CompareWorkspace& ws) {
  const int w = ws.level_table[ws.startlevel].level_windowsize;
  const int m = w / 2;
  // Clamped to (windowsize − 1) / 2: with windowsize 32 and startlevel 0 the level window is 33
  // and m is 16, so half becomes 15.
  return m < (ws.windowsize - 1) / 2 ? m : (ws.windowsize - 1) / 2;
}

float* scratch_plane(const CompareWorkspace& ws) { return ws.dev_pyr[1]; }

}  // namespace

bool fast_forward_transform(device::Backend& backend, const CompareWorkspace& ws, int g, int rgb_start,
                            LaunchShape shape) {
  // With no levels in use there is nothing to transform, and the call succeeds without launching.
  if (ws.startlevel >= ws.endlevel) return true;
  const int half = used_half(ws);
  return launch(backend, catalogue::SeparableForwardRows, shape.blocks, shape.block_size,
                {shape.block_size, ws.dev_rgb[g], scratch_plane(ws), rgb_start, ws.windowsize, half,
                 ws.x_threads, ws.y_threads, ws.clos, ws.rows, ws.plan.forward_axis}) &&
         launch(backend, catalogue::SeparableForwardColumns, shape.blocks, shape.block_size,
                {shape.block_size, scratch_plane(ws), ws.dev_rgbpyr[g], ws.windowsize, half, ws.x_threads,
                 ws.y_threads, ws.plan.forward_axis});
}

bool fast_inverse_transform(device::Backend& backend, const CompareWorkspace& ws, int g, int k,
                            LaunchShape shape) {
  const LevelInfo& level = ws.level_table[k];
  const int w = level.level_windowsize;
  return launch(backend, catalogue::SeparableInverseColumns, shape.blocks, shape.block_size,
                {shape.block_size, ws.dev_rgbpyr[g], scratch_plane(ws), w, ws.x_threads, ws.y_threads,
                 ws.plan.inverse_axis[k], ws.dev_freq_filter[k], ws.windowsize}) &&
         launch(backend, catalogue::SeparableInverseRows, shape.blocks, shape.block_size,
                {shape.block_size, ws.windowsize, ws.dev_pyr[g] + level.level_offset, scratch_plane(ws), w,
                 ws.x_threads, ws.y_threads, ws.plan.inverse_axis[k]});
}

}  // namespace quorva
