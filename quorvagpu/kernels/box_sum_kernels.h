// The screening mode's colour window test: the flags of CompareLumColor (a window whose mean CIE 1976 colour
// difference between the two Lab planes exceeds `threshold`), its window sums made by running box sums in
// double precision, O(1) a pixel instead of O(windowsize²):
// - ColumnBoxSums, one element per column x: down the column, the sum of the windowsize differences from
//   every row y on, each from the one above by adding the difference that enters and taking away the one
//   that leaves, into cuda_columns[y · xsamples + x] for every row a window starts on;
// - WindowBoxSums, one element per row y of positions: along the row, the sum of windowsize column sums from
//   every column x on, run the same way, rounded to float and compared with the limit as CompareLumColor
//   compares, into cuda_result[y · xsamples + x] (and cuda_sum, when given) for every position whose window
//   lies inside the image.
// Each element runs its own sequence in a fixed order, so the sums are the same on any number of threads and
// any vector width. They differ from CompareLumColor's float sums by rounding only: a double carries 29 more
// bits than the float sum's terms, far more than a row's few thousand steps can lose.
#pragma once

#include "kernels/lumcolor_kernel.h"

namespace quorva::kernels {

struct ColumnBoxSumsArgs {
  int threads;
  float* cuda_lab0;
  float* cuda_lab1;
  double* cuda_columns;  // xsamples · (ysamples − windowsize + 1) doubles
  int windowsize;
  int xsamples;
  int ysamples;
};

// The colour difference of pixel (x, y), widened to double.
QUORVA_KERNEL_BODY double pixel_difference(const ColumnBoxSumsArgs& a, int x, int y) {
  return static_cast<double>(lab_distance(a.cuda_lab0, a.cuda_lab1, (y * a.xsamples + x) * 3));
}

// Whether any window fits the image: nothing is written otherwise.
QUORVA_KERNEL_BODY bool box_windows_fit(int windowsize, int xsamples, int ysamples) {
  return windowsize >= 1 && windowsize <= xsamples && windowsize <= ysamples;
}

QUORVA_KERNEL_BODY void ColumnBoxSums_kernel(int block, int thread, const ColumnBoxSumsArgs& a) {
  const int x = element_index(a.threads, block, thread);
  if (x >= a.xsamples || !box_windows_fit(a.windowsize, a.xsamples, a.ysamples)) return;
  double sum = 0.0;
  for (int r = 0; r < a.windowsize; ++r) sum += pixel_difference(a, x, r);
  a.cuda_columns[x] = sum;
  for (int y = 1; y + a.windowsize <= a.ysamples; ++y) {
    sum = sum + pixel_difference(a, x, y + a.windowsize - 1) - pixel_difference(a, x, y - 1);
    a.cuda_columns[y * a.xsamples + x] = sum;
  }
}

struct WindowBoxSumsArgs {
  int threads;
  double* cuda_columns;  // ColumnBoxSums' sums
  float* cuda_result;
  int windowsize;
  float threshold;
  int xsamples;
  int ysamples;
  float* cuda_sum = nullptr;
};

QUORVA_KERNEL_BODY void WindowBoxSums_kernel(int block, int thread, const WindowBoxSumsArgs& a) {
  const int y = element_index(a.threads, block, thread);
  if (!box_windows_fit(a.windowsize, a.xsamples, a.ysamples) || y + a.windowsize > a.ysamples) return;
  const double* columns = a.cuda_columns + y * a.xsamples;
  const float limit = lumcolor_limit(a.windowsize, a.threshold);
  double sum = 0.0;
  for (int c = 0; c < a.windowsize; ++c) sum += columns[c];
  for (int x = 0; x + a.windowsize <= a.xsamples; ++x) {
    if (x > 0) sum = sum + columns[x + a.windowsize - 1] - columns[x - 1];
    const float window = static_cast<float>(sum);
    const int i = y * a.xsamples + x;
    if (a.cuda_sum != nullptr) a.cuda_sum[i] = window;
    a.cuda_result[i] = window > limit ? 255.0f : 0.0f;
  }
}

}  // namespace quorva::kernels
