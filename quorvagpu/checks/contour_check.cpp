/*
 * For each sampling offset the two eyes' images are compared window by window: adaptation
 * luminance, a forward Fourier transform, then for each used level a filter, an inverse transform,
 * a Lab conversion and a comparison, and finally a merge of the level results. OffsetPass issues
 * these launches in that order and remembers whether any launch failed. visit_contour_offsets
 * prepares the transform plan once, runs one pass per offset, copies the merged plane back and
 * hands each offset's flag count to a visitor. contour_check stops at the first offset that flags
 * a window.
 */
#include "checks/contour_check.h"

#include <cmath>

#include "checks/fast_transforms.h"
#include "checks/kernel_catalogue.h"
#include "device/messages.h"

namespace quorva {
namespace {

// Everything one sampling offset launches, in order.
class OffsetPass {
 public:
  // The launch shape and the kept frequencies depend only on the workspace geometry, so they are
  // computed once for all offsets.
  OffsetPass(device::Backend& backend, CompareWorkspace& ws, int threads_per_block)
      : backend_(backend),
        ws_(ws),
        T_(threads_per_block),
        shape_(per_window_launch(ws.windows(), T_)),
        frequencies_(used_frequencies(ws)) {}

  void adaptation_luminance(int g, int rgb_start, float DisplayHighestLum) {
    per_window(catalogue::AdaptationLuminance,
               {shape_.block_size, DisplayHighestLum, rgb_start, ws_.dev_rgb[g], ws_.dev_averagelum[g],
                ws_.windowsize, ws_.x_threads, ws_.y_threads, ws_.clos, ws_.rows});
  }

  // One launch per frequency that a used level keeps.
  void forward_transform(int g, int rgb_start) {
    if (ws_.transform_mode == TransformMode::fast)
      return record(fast_forward_transform(backend_, ws_, g, rgb_start, shape_));
    std::vector<kernels::ForwardTransformArgs> launches;
    const std::size_t cells = static_cast<std::size_t>(ws_.windowsize) * ws_.windowsize;
    for (int u : frequencies_) {
      for (int v : frequencies_) {
        // The n-th launch reads the n-th block of W·W twiddles in ws_.plan.forward, so the loops
        // must visit (u, v) pairs in the order the plan was laid out.
        launches.push_back({u, v, shape_.block_size, ws_.dev_rgb[g], ws_.dev_rgbpyr[g], rgb_start,
                            ws_.windowsize, ws_.x_threads, ws_.y_threads, ws_.clos, ws_.rows,
                            ws_.plan.forward + launches.size() * cells});
      }
    }
    record(launch_many(backend_, catalogue::FourierLevel0, shape_.blocks, shape_.block_size, launches));
  }

  // Both eyes' bands must be filtered, inverse transformed and converted before CompareLevel reads
  // them, which is why the per-eye loops come first.
  void compare_level(int k, float threshold_high, float threshold_low) {
    const LevelInfo& level = ws_.level_table[k];
    const int w = level.level_windowsize;
    for (int g = 0; g < 2; ++g) {
      if (ws_.transform_mode == TransformMode::fast) {
        record(fast_inverse_transform(backend_, ws_, g, k, shape_));
        continue;
      }
      per_window(catalogue::FilterLevels, {shape_.block_size, ws_.dev_rgbpyr[g], level.level_offset,
                                           ws_.dev_freq_filter[k], ws_.windowsize, w, ws_.windows()});
      per_window(
          catalogue::InverseLevels,
          {shape_.block_size, ws_.windowsize, ws_.dev_pyr[g] + level.level_offset,
           ws_.dev_rgbpyr[g] + level.level_offset, w, ws_.x_threads, ws_.y_threads, ws_.plan.inverse[k]});
    }
    // BandLab works per pixel of the band rather than per window, so it takes its own grid of
    // T_-thread blocks.
    const int band_pixels = ws_.windows() * w * w;
    for (int g = 0; g < 2; ++g) {
      float* band = ws_.dev_pyr[g] + level.level_offset;
      record(launch(backend_, catalogue::BandLab, device::blocks_for(band_pixels, T_), T_,
                    {T_, band, band + 1, band_pixels, ws_.arithmetic()}));
    }
    // Each level's result plane holds one float a window at the start of eye 0's pyramid, the
    // coarsest used level first: with endlevel 4, level 3 starts at 0 and level 2 at windows
    // floats.
    float* level_plane = ws_.dev_pyr[0] + (ws_.endlevel - 1 - k) * ws_.windows();
    per_window(catalogue::CompareLevel,
               {shape_.block_size, threshold_high, threshold_low, ws_.dev_averagelum[0],
                ws_.dev_averagelum[1], ws_.dev_pyr[0] + level.level_offset + 1,
                ws_.dev_pyr[1] + level.level_offset + 1, level_plane, w, ws_.windows()});
  }

  void merge_levels() {
    per_window(catalogue::MergeLevels, {shape_.block_size, ws_.endlevel - 1, ws_.startlevel, ws_.dev_pyr[0],
                                        ws_.dev_pyr[1], ws_.x_threads, ws_.y_threads});
  }

  // Whether every launch so far ran.
  bool all_launched() const { return all_launched_; }

 private:
  template <class Args>
  void per_window(const device::Kernel<Args>& kernel, const Args& args) {
    record(launch(backend_, kernel, shape_.blocks, shape_.block_size, args));
  }

  void record(bool launched) { all_launched_ = all_launched_ && launched; }

  device::Backend& backend_;
  CompareWorkspace& ws_;
  int T_;
  LaunchShape shape_;
  std::vector<int> frequencies_;
  bool all_launched_ = true;
};

PlanGeometry plan_geometry(const CompareWorkspace& ws) {
  PlanGeometry g{ws.windowsize, used_frequencies(ws), std::vector<int>(ws.endlevel, 0)};
  for (int k = ws.startlevel; k < ws.endlevel; ++k)
    g.level_windowsize[k] = ws.level_table[k].level_windowsize;
  return g;
}

}  // namespace

// Gives d × d offsets spaced windowsize / d apart and floored: windowsize 7 and d 3 give 0, 2 and
// 4 on each axis, nine offsets. A d of 0 or less gives none.
std::vector<SamplingOffset> sampling_offsets(int windowsize, int d) {
  std::vector<SamplingOffset> offsets;
  if (d <= 0) return offsets;
  const float step = static_cast<float>(static_cast<double>(windowsize) / d);
  for (int i = 0; i < d; ++i) {
    for (int j = 0; j < d; ++j) {
      offsets.push_back({static_cast<int>(std::floor(static_cast<float>(i) * step)),
                         static_cast<int>(std::floor(static_cast<float>(j) * step))});
    }
  }
  return offsets;
}

// Keeps the indices at both ends of the W indices and drops the W − w in the middle, using the
// window size of startlevel. The list is empty when no level is used.
std::vector<int> used_frequencies(const CompareWorkspace& ws) {
  std::vector<int> frequencies;
  if (ws.startlevel >= ws.endlevel) return frequencies;
  const int W = ws.windowsize;
  const int w = ws.level_table[ws.startlevel].level_windowsize;
  const int h = kernels::crop_half_width(w);  // the level keeps indices below h and from h + (W − w) on
  for (int j = 0; j < W; ++j) {
    if (j < h || j >= h + (W - w)) frequencies.push_back(j);
  }
  return frequencies;
}

// Eight blocks are used when eight blocks of blocks_for(windows, 8) threads each cover every
// window without going over threads_per_block. Otherwise the grid uses full blocks of
// threads_per_block.
LaunchShape per_window_launch(int windows, int threads_per_block) {
  const int block_size = device::blocks_for(windows, 8);
  if (block_size <= threads_per_block) return {8, block_size};
  return {device::blocks_for(windows, threads_per_block), threads_per_block};
}

// Returns false when the plan, a launch or the copy back fails. A visitor that stops early still
// counts as success, and a workspace with no windows returns true without visiting.
bool visit_contour_offsets(device::Backend& backend, CompareWorkspace& ws, float DisplayHighestLum,
                           float threshold_high, float threshold_low, int Sampe_rate, int threads_per_block,
                           const OffsetVisitor& visit) {
  const int windows = ws.windows();
  if (windows <= 0) return true;
  if (!prepare_plan(backend, ws.plan, ws.transform_mode, plan_geometry(ws))) {
    say(ws.messages, "cudaMalloc error, please configure your cuda device!\n");
    return false;
  }
  // The pyramids are not cleared between offsets: every float a stage reads was written earlier in the same
  // offset, and clearing them cost as much as the transforms.
  OffsetPass pass(backend, ws, threads_per_block);
  for (const SamplingOffset& offset : sampling_offsets(ws.windowsize, Sampe_rate)) {
    // With windowsize 7, an offset of ox 2 and oy 4 gives rgb_start 30.
    const int rgb_start = offset.oy * ws.windowsize + offset.ox;
    for (int g = 0; g < 2; ++g) pass.adaptation_luminance(g, rgb_start, DisplayHighestLum);
    for (int g = 0; g < 2; ++g) pass.forward_transform(g, rgb_start);
    // Levels run from the coarsest down, the order in which their result planes are placed.
    for (int k = ws.endlevel - 1; k >= ws.startlevel; --k)
      pass.compare_level(k, threshold_high, threshold_low);
    pass.merge_levels();
    if (!pass.all_launched()) return false;

    // Clears only the first windows floats, the part the copy that follows overwrites with the
    // merged plane read from the start of eye 1's pyramid.
    std::fill_n(ws.host_result.begin(), windows, 0.0f);
    if (!backend.memcpy_to_host(ws.host_result.data(), ws.dev_pyr[1], windows * sizeof(float))) {
      say(ws.messages, "cudaMemcpy error!\n");
      return false;
    }
    if (!visit(offset, count_contour_flags(ws))) return true;
  }
  return true;
}

int contour_check(device::Backend& backend, CompareWorkspace& ws, float DisplayHighestLum,
                  float threshold_high, float threshold_low, int Sampe_rate, int threads_per_block) {
  int first_count = 0;
  // Returning false stops the visit, so the result is the count of the first offset that flags any
  // window. When no offset flags one, the result is the last count, 0.
  const auto stop_at_first_flag = [&](const SamplingOffset&, int count) {
    first_count = count;
    return count < 1;
  };
  if (!visit_contour_offsets(backend, ws, DisplayHighestLum, threshold_high, threshold_low, Sampe_rate,
                             threads_per_block, stop_at_first_flag)) {
    return -1;
  }
  return first_count;
}

// Leaves out the last row and column of windows, or the last two when the size is not a whole
// number of windows. For example, with clos 21 and a window of 7 there are three windows across
// and columns 0 and 1 count. With clos 20 there are two and none count.
bool counts_window(const CompareWorkspace& ws, int column, int row) {
  const int cx = ws.clos % ws.windowsize == 0 ? ws.x_threads - 1 : ws.x_threads - 2;
  const int cy = ws.rows % ws.windowsize == 0 ? ws.y_threads - 1 : ws.y_threads - 2;
  return column < cx && row < cy;
}

int count_contour_flags(const CompareWorkspace& ws) {
  int count = 0;
  for (int row = 0; row < ws.y_threads; ++row) {
    for (int column = 0; column < ws.x_threads; ++column) {
      // A window is flagged when its merged value exceeds 100.
      if (counts_window(ws, column, row) &&
          ws.host_result[static_cast<std::size_t>(row) * ws.x_threads + column] > 100.0)
        ++count;
    }
  }
  return count;
}

}  // namespace quorva
