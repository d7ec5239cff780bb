#include "stage_figures.h"

#include "checks/contour_check.h"

namespace quorva::bench {
namespace {

// Sums of the separable transforms over an axis of `size` folded into pairs: size / 2 + 1 terms.
double folded_terms(int size) { return size / 2 + 1; }

}  // namespace

double forward_transform_flops(const CompareWorkspace& ws) {
  const double frequencies = static_cast<double>(used_frequencies(ws).size());
  const double pixels = static_cast<double>(ws.windowsize) * ws.windowsize;
  return frequencies * frequencies * pixels * ws.windows() * 12.0;
}

double window_sum_adds(const CompareWorkspace& ws) {
  const double across = ws.clos - ws.windowsize + 1;
  const double down = ws.rows - ws.windowsize + 1;
  return across * down * ws.windowsize * ws.windowsize;
}

std::map<std::string, StageWork> stage_work(const CompareWorkspace& ws, int offsets) {
  const bool fast = ws.transform_mode == TransformMode::fast;
  const double P = static_cast<double>(ws.clos) * ws.rows;
  const double N = ws.windows();
  const double W = ws.windowsize;
  const double runs = 2.0 * offsets;  // both eyes at every offset
  std::map<std::string, StageWork> work;
  // Both images in and out of the device, then each converted twice (XYZ, Lab) in place: 12 bytes a pixel
  // read and written each time.
  work["upload"].bytes = 2 * 2 * 12 * P;
  work["colour conversion"].bytes = 2 * 2 * 24 * P;
  if (fast) {
    // Both Lab planes read as a window enters and leaves a column, the column sums written and read as
    // doubles, the flags written.
    work["colour window sums"].bytes = (2 * 24 + 16 + 4) * P;
  } else {
    work["colour window sums"].flops = window_sum_adds(ws);
  }
  // Every pixel's three floats are read for its green (the cache lines hold them all).
  work["adaptation luminance"] = {runs * N * W * W, false, runs * N * W * W * 12};
  if (fast) {
    const double m = used_frequencies(ws).size() / 2 + 1;  // non-negative column frequencies
    // Rows: every row's m column frequencies of 3 channels, a cosine and a sine sum of folded terms each;
    // columns: m × m frequencies of 6 floats likewise; a multiply and an add per term.
    const double rows = W * m * folded_terms(ws.windowsize) * 3 * 2 * 2;
    const double columns = m * m * folded_terms(ws.windowsize) * 6 * 2 * 2;
    work["forward transform"].flops = runs * N * (rows + columns);
  } else {
    work["forward transform"] = {runs * forward_transform_flops(ws), true, 0.0};
  }
  for (int k = ws.startlevel; k < ws.endlevel; ++k) {
    const double w = ws.level_table[k].level_windowsize;
    const double n = w / 2 + 1;
    const double band_cells = runs * N * w * w;
    work["filter"].bytes += band_cells * 6 * 4 * 2;
    // Exact: every band pixel from every frequency, two multiplies and two adds for each of 3 channels.
    // Fast: the columns' n × n sums of 6 floats, then the rows' w × n × n sums of 3 channels' two parts.
    work["inverse transform"].flops +=
        fast ? runs * N * (n * n * folded_terms(static_cast<int>(w)) * 6 * 2 * 2 + w * n * n * 3 * 2 * 2)
             : band_cells * w * w * 12;
    work["band Lab"].bytes += band_cells * 6 * 4 * 2;
    work["comparison"].bytes += band_cells * 6 * 4;  // both eyes' cells, read once (runs counts both)
  }
  return work;
}

}  // namespace quorva::bench
