#include "checks/compare_workspace.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "checks/contour_check.h"
#include "device/messages.h"
#include "kernels/fourier_kernels.h"

namespace quorva {
namespace {

bool allocate(device::Backend& backend, const CompareWorkspace& ws, float*& buffer, std::size_t floats) {
  void* memory = nullptr;
  if (!backend.malloc(&memory, floats * sizeof(float))) {
    say(ws.messages, "cudaMalloc error, please configure your cuda device!\n");
    // Beside the original's message, a failure says what it means.
    say_failure(ws.messages,
                "QUORVA: out of memory: %zu bytes for the comparison workspace could not be had\n",
                floats * sizeof(float));
    return false;
  }
  buffer = static_cast<float*>(memory);
  return true;
}

void release(device::Backend& backend, float*& buffer) {
  backend.free(buffer);
  buffer = nullptr;
}

int windows_across(int length, int windowsize) {
  return static_cast<int>(std::floor(static_cast<float>(static_cast<double>(length) / windowsize)));
}

// The kernels index the planes and pyramids with ints; a geometry whose buffers they could not address is
// refused before anything is allocated.
bool fits_kernel_indices(int clos, int rows, int windowsize) {
  if (clos < 0 || rows < 0 || windowsize < 1) return false;
  const std::int64_t pixel_floats = std::int64_t{clos} * rows * 3;
  const std::int64_t pyramid_floats = std::int64_t{15} * clos * rows;  // a pyramid holds fewer floats a pixel
  return pixel_floats <= INT_MAX && pyramid_floats <= INT_MAX;
}

// The sizes, window grid, level windows and pyramid layout of a workspace: everything but its buffers. A
// pyramid holds each window's spectrum (six floats a cell: red, green, blue, real and imaginary), then each
// used level's cells, level after level; and, where there are windows, at least two floats a pixel, for the
// running sums' column plane of the colour check.
void set_geometry(CompareWorkspace& ws, int clos, int rows, int windowsize, int endlevel, int startlevel) {
  ws.clos = clos;
  ws.rows = rows;
  ws.windowsize = windowsize;
  ws.endlevel = endlevel;
  ws.startlevel = startlevel;
  ws.x_threads = windows_across(clos, windowsize);
  ws.y_threads = windows_across(rows, windowsize);
  for (int k = 0; k < endlevel; ++k) ws.level_table[k].level_windowsize = level_windowsize(windowsize, k);
  const std::size_t windows = std::max(ws.windows(), 0);
  std::size_t offset = static_cast<std::size_t>(windowsize) * windowsize * windows * 6;
  for (int k = startlevel; k < endlevel; ++k) {
    ws.level_table[k].level_offset = static_cast<int>(offset);
    const std::size_t w = static_cast<std::size_t>(ws.level_table[k].level_windowsize);
    offset += w * w * windows * 6;
  }
  ws.pyr_length = windows > 0 ? std::max(offset, 2 * static_cast<std::size_t>(clos) * rows) : 0;
}

}  // namespace

CompareWorkspace& workspace() {
  static CompareWorkspace instance;
  return instance;
}

bool create_workspace(device::Backend& backend, CompareWorkspace& ws, int clos, int rows, int windowsize,
                      int endlevel, int startlevel) {
  if (!fits_kernel_indices(clos, rows, windowsize) || endlevel > kMaxLevels || startlevel < 0) {
    say_failure(ws.messages,
                "QUORVA: cannot build a comparison workspace for %d x %d pixels with a window of %d and "
                "levels %d to %d\n",
                clos, rows, windowsize, startlevel, endlevel - 1);
    return false;
  }
  set_geometry(ws, clos, rows, windowsize, endlevel, startlevel);
  ws.host_result.assign(ws.result_floats(), 0.0f);

  for (int i = 0; i < 2; ++i) {
    if (!allocate(backend, ws, ws.dev_rgb[i], ws.pixel_floats())) return false;
    if (!allocate(backend, ws, ws.dev_lab[i], ws.pixel_floats())) return false;
  }
  if (!allocate(backend, ws, ws.dev_result, ws.result_floats())) return false;
  if (!backend.memset(ws.dev_result, 0, ws.result_floats() * sizeof(float))) {
    say_failure(ws.messages, "QUORVA: the device could not clear the result plane\n");
    return false;
  }

  say(ws.messages, "x_threads=%d, y_threads=%d\n", ws.x_threads, ws.y_threads);

  for (int j = 0; j < 2; ++j) {
    if (!allocate(backend, ws, ws.dev_rgbpyr[j], ws.pyr_length)) return false;
    if (!allocate(backend, ws, ws.dev_pyr[j], ws.pyr_length)) return false;
    if (!allocate(backend, ws, ws.dev_averagelum[j], static_cast<std::size_t>(ws.windows()))) return false;
  }

  for (int k = startlevel; k < endlevel; ++k) {
    const std::size_t filter_floats = static_cast<std::size_t>(windowsize) * windowsize;
    if (!allocate(backend, ws, ws.dev_freq_filter[k], filter_floats)) return false;
    const std::vector<float> filter = to_fourier_order(radial_filter(windowsize, k), windowsize);
    if (!backend.memcpy_to_device(ws.dev_freq_filter[k], filter.data(), filter_floats * sizeof(float))) {
      say(ws.messages, "CUDA Memcpy error\n");
      return false;
    }
  }
  return true;
}

std::uint64_t workspace_bytes(int clos, int rows, int windowsize, int endlevel, int startlevel, int threads) {
  if (!fits_kernel_indices(clos, rows, windowsize) || endlevel > kMaxLevels || startlevel < 0) return 0;
  CompareWorkspace ws;
  set_geometry(ws, clos, rows, windowsize, endlevel, startlevel);

  const std::uint64_t W = windowsize;
  const std::uint64_t windows = std::max(ws.windows(), 0);
  const std::uint64_t pixels =
      std::uint64_t{static_cast<std::uint32_t>(clos)} * static_cast<std::uint32_t>(rows);
  // What create_workspace allocates: the result plane on the host and on the device, four colour planes,
  // four pyramids, two luminance planes and one filter per used level.
  std::uint64_t floats = 2 * pixels + 4 * 3 * pixels + 4 * std::uint64_t{ws.pyr_length} + 2 * windows;
  std::uint64_t twiddles = 0;
  std::uint64_t band_cells = 0;
  for (int k = startlevel; k < endlevel; ++k) {
    const std::uint64_t w = ws.level_table[k].level_windowsize;
    floats += W * W;
    twiddles += w * w * w * w;  // the inverse transform's table of the level
    band_cells = std::max(band_cells, w * w);
  }
  // While the checks run the CPU adds the forward transform's table, the colour check's distance and
  // window-sum planes, and working floats for each thread.
  const std::uint64_t frequencies = used_frequencies(ws).size();
  twiddles += frequencies * frequencies * W * W;
  floats += 2 * pixels;
  floats += std::uint64_t(std::max(threads, 1)) * std::max(W * W * 3, band_cells * 6) * 16;
  return floats * sizeof(float) + twiddles * sizeof(kernels::Twiddle);
}

void release_workspace(device::Backend& backend, CompareWorkspace& ws) {
  ws.host_result.clear();
  ws.host_result.shrink_to_fit();
  release(backend, ws.dev_result);
  for (int i = 0; i < 2; ++i) {
    release(backend, ws.dev_rgb[i]);
    release(backend, ws.dev_rgbpyr[i]);
    release(backend, ws.dev_lab[i]);
    release(backend, ws.dev_pyr[i]);
    release(backend, ws.dev_averagelum[i]);
  }
  for (int k = ws.startlevel; k < ws.endlevel; ++k) release(backend, ws.dev_freq_filter[k]);
  release_plan(backend, ws.plan);
}

}  // namespace quorva
