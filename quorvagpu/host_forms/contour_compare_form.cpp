// Host form of the per-level contour comparison. Each window's band pixels are copied into planes, their
// linear greens computed once (the element form computes each up to eight times), and every pair of a
// direction is judged in vector lanes. Whether a pair's contrast is visible is one comparison with the
// window's least visible contrast, found once, where the element form takes a logarithm for every pair;
// whether a colour step exceeds a threshold is one comparison of its square with the least square whose
// root does, found once a launch, where the element form takes a square root. A
// pair adds −1, 0 or +1 to its window's balance; the partial sums are whole numbers far below 2²⁴, which a
// float holds exactly whatever the order of the additions, so the flags are the element form's, bit for bit.
#include "host_forms/contour_compare_form.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host_forms/form_registration.h"
#include "host_forms/vector_lanes.h"
#include "kernels/contour_compare_kernel.h"

namespace quorva::host_forms {
namespace {

using kernels::ContourCompareArgs;

constexpr int kDirections = 4;

// The four directions the element form visits (right, down, down-right, down-left): the neighbour of band
// pixel p of a w × w window is p + neighbour_step(d, w).
int neighbour_step(int d, int w) {
  const int steps[kDirections] = {1, w, w + 1, w - 1};
  return steps[d];
}

// Whether every band pixel of a w × w window has a neighbour in each direction: 1 or 0.
std::vector<int> neighbour_table(int w) {
  std::vector<int> table(static_cast<std::size_t>(kDirections) * w * w);
  for (int y = 0; y < w; ++y) {
    for (int x = 0; x < w; ++x) {
      const int p = y * w + x;
      const int n = w * w;
      table[p] = x + 1 < w;
      table[n + p] = y + 1 < w;
      table[2 * n + p] = y + 1 < w && x + 1 < w;
      table[3 * n + p] = y + 1 < w && x >= 1;
    }
  }
  return table;
}

// One eye's band pixels of one window as planes: L*, a*, b* one after the other (each component n floats
// from the last), and the display-linear green; 4n floats of a thread's scratch. A pixel's neighbour is read
// at a fixed step, also where it has none (its pair is then dropped), so a plane's reads run up to w + 1
// floats past its end: the scratch holds that much more.
struct EyePlanes {
  float* lab;
  float* green;
  EyePlanes(float* floats, int n) : lab(floats), green(floats + 3 * n) {}
};

QUORVA_PIXEL_CLONES void linear_greens(const float* band_green, float* green, int n) {
#pragma omp simd
  for (int p = 0; p < n; ++p) green[p] = kernels::linear_green(band_green[p]);
}

// img points at slot 1 of the window's first band pixel: L* at 6p, green at 6p + 1, a* at 6p + 2, b* at
// 6p + 4.
void load_eye(const float* img, int n, EyePlanes& e, float* band_green) {
  for (int p = 0; p < n; ++p) {
    e.lab[p] = img[6 * p];
    band_green[p] = img[6 * p + 1];
    e.lab[n + p] = img[6 * p + 2];
    e.lab[2 * n + p] = img[6 * p + 4];
  }
  linear_greens(band_green, e.green, n);
}

struct PairThresholds {
  float high_square;    // the least squared colour step above threshold_high
  float low_square;     // the same for threshold_low
  float absent_square;  // the greatest squared colour step at or below threshold_low
  float least_visible;  // the window's least visible contrast
};

QUORVA_PIXEL_CLONES int window_balance(const EyePlanes& e0, const EyePlanes& e1, const int* neighbours, int w,
                                       PairThresholds t) {
  const int n = w * w;
  const float *lab0 = e0.lab, *G0 = e0.green;
  const float *lab1 = e1.lab, *G1 = e1.green;
  int balance = 0;
  for (int d = 0; d < kDirections; ++d) {
    const int* has_neighbour = neighbours + d * n;
    const int step = neighbour_step(d, w);
#pragma omp simd reduction(+ : balance)
    for (int p = 0; p < n; ++p) {
      const bool exists = has_neighbour[p] != 0;
      const int q = p + step;
      const float step0 = kernels::colour_distance_squared(lab0 + p, lab0 + q, n);
      const float step1 = kernels::colour_distance_squared(lab1 + p, lab1 + q, n);
      const bool strong0 = step0 >= t.high_square, strong1 = step1 >= t.high_square;
      // "Present" is above threshold_low, "absent" at or below it; a step that is not a number is neither.
      const bool present0 = step0 >= t.low_square, present1 = step1 >= t.low_square;
      const bool absent0 = step0 <= t.absent_square, absent1 = step1 <= t.absent_square;
      const float contrast = kernels::larger_contrast(kernels::michelson_contrast(G0[p], G0[q]),
                                                      kernels::michelson_contrast(G1[p], G1[q]));
      const bool matched = (strong0 & present1) | (strong1 & present0);
      const bool unmatched_visible =
          ((strong0 & absent1) | (strong1 & absent0)) & (contrast >= t.least_visible);
      balance += static_cast<int>(exists) *
                 (static_cast<int>(matched) - static_cast<int>(!matched & unmatched_visible));
    }
  }
  return balance;
}

// A few windows a chunk; the neighbour table is made once per launch.
struct ContourCompareForm {
  int piece() const { return 4; }
  explicit ContourCompareForm(const ContourCompareArgs& args)
      : a(args),
        n(a.windowsize * a.windowsize),
        neighbours(a.windowsize > 0 ? neighbour_table(a.windowsize) : std::vector<int>{}),
        high_square(least_square_above(a.threshold_high)),
        low_square(least_square_above(a.threshold_low)),
        absent_square(greatest_square_at_most(a.threshold_low)) {}
  long long elements() const { return a.windowsize <= 0 ? -1 : a.totalthreads; }
  // Two eyes' planes, the band greens and the reach of the last neighbours.
  std::size_t scratch_floats() const { return 9 * static_cast<std::size_t>(n) + a.windowsize + 1; }
  std::size_t scratch_bytes() const { return device::scratch_bytes_for<float>(scratch_floats()); }
  void operator()(int first, int end, device::Scratch& scratch) const {
    float* const floats = scratch.take<float>(scratch_floats());
    std::fill(floats + 9 * static_cast<std::size_t>(n), floats + scratch_floats(), 0.0f);
    EyePlanes e0(floats, n), e1(floats + 4 * n, n);
    float* const band_green = floats + 8 * n;
    const int w = a.windowsize;
    for (int i = first; i < end; ++i) {
      load_eye(a.cuda_img0 + kernels::cell_offset(i, w, 0, 0), n, e0, band_green);
      load_eye(a.cuda_img1 + kernels::cell_offset(i, w, 0, 0), n, e1, band_green);
      const PairThresholds t{high_square, low_square, absent_square,
                             least_visible_contrast(kernels::window_contrast_threshold(a, i))};
      const int balance = window_balance(e0, e1, neighbours.data(), w, t);
      a.cuda_result[i] = kernels::contour_flag(static_cast<float>(balance));
    }
  }
  const ContourCompareArgs& a;
  int n;
  std::vector<int> neighbours;
  float high_square;
  float low_square;
  float absent_square;
};

}  // namespace

namespace {

// The least float from the bits `low` on for which `holds`, a test that is false below some float and true
// from it up to infinity; not a number when it holds not even at infinity.
template <class Holds>
float least_float_where(std::uint32_t low, const Holds& holds) {
  constexpr std::uint32_t kInfinityBits = 0x7f800000u;
  if (!holds(kernels::bits_float(kInfinityBits))) return kernels::kNotANumber;
  // Positive floats are in the order of their bits: halve the range between the least and infinity.
  std::uint32_t high = kInfinityBits;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (holds(kernels::bits_float(middle))) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return kernels::bits_float(low);
}

}  // namespace

float least_visible_contrast(float threshold) {
  // From the least positive float: a contrast of 0 is never visible.
  return least_float_where(1, [threshold](float c) { return kernels::contour_visible(threshold, c); });
}

float least_square_above(float threshold) {
  return least_float_where(0, [threshold](float x) { return sqrtf(x) > threshold; });
}

float greatest_square_at_most(float threshold) {
  if (!(0.0f <= threshold)) return kernels::kNotANumber;  // not even the root of 0
  const float least_above = least_square_above(threshold);
  // least_above > 0 here, since the root of 0 is at most the threshold.
  return std::isnan(least_above) ? kernels::kInfinity : std::nextafter(least_above, 0.0f);
}

QUORVA_HOST_FORM(CompareLevel, ContourCompareForm);

}  // namespace quorva::host_forms
