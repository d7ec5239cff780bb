// The screening mode's separable transforms: close to the exact transforms on every coefficient and band
// pixel the levels use, an inverse that gives back the window it was computed from, and host forms equal to
// their element forms bit for bit, on windows that reach past the image and launches with spare threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "checks/kernel_catalogue.h"
#include "device/host_backend.h"
#include "support/seeded_values.h"

namespace quorva {
namespace {

using kernels::SeparableForwardColumnsArgs;
using kernels::SeparableForwardRowsArgs;
using kernels::SeparableInverseColumnsArgs;
using kernels::SeparableInverseRowsArgs;

// W is the window size and half is the highest frequency kept. clos and rows give the image size
// in samples, and ox and oy go into the start offset.
struct SeparableCase {
  int W;
  int half;  // the highest frequency kept
  int clos;
  int rows;
  int ox;
  int oy;
};

// Runs a kernel in its element form, then the same launch in the host's fast form into `host_out`.
template <class Args>
void both_forms(const device::Kernel<Args>& kernel, int blocks, int block_size, Args a, float* Args::*out,
                float* element_out, float* host_out) {
  // `a` is a copy, so setting its output member through the pointer-to-member leaves the caller's
  // arguments alone. The element form runs first, then the host form of the same entry on the same
  // blocks and threads, and both read the same inputs.
  a.*out = element_out;
  kernel.entry.element_form(blocks, block_size, &a);
  a.*out = host_out;
  device::host_form(kernel.entry)(blocks, block_size, &a);
}

class SeparableForwardTest : public testing::TestWithParam<SeparableCase> {};

TEST_P(SeparableForwardTest, GivesTheExactSpectrumOfEveryUsedFrequency) {
  const SeparableCase c = GetParam();
  // Windows tile the image W apart. For example, {8, 3, 30, 20, 3, 2} gives 3 × 2 = 6 windows, and
  // n = half + 1 = 4 frequencies per row in the intermediate.
  const int W = c.W, x = c.clos / W, y = c.rows / W, windows = x * y, n = c.half + 1;
  // 6 windows / 16 + 1 gives one block with ten spare threads, and larger cases get several
  // blocks.
  const int T = 16, blocks = windows / T + 1;  // one block with spare threads, or several
  std::vector<float> image = test::seeded_samples(static_cast<std::size_t>(c.clos) * c.rows * 3, W + 7);
  const int rgb_start = c.oy * W + c.ox;
  // Six floats per frequency: a value pair for each of three channels, as the inverse test's even
  // and odd slots show.
  const std::size_t spectrum_floats = static_cast<std::size_t>(W) * W * windows * 6;
  // -1 marks the slots that a transform leaves unwritten.
  std::vector<float> rows_element(static_cast<std::size_t>(W) * n * windows * 6, -1.0f),
      rows_host = rows_element;
  both_forms(catalogue::SeparableForwardRows, blocks, T,
             {T, image.data(), nullptr, rgb_start, W, c.half, x, y, c.clos, c.rows},
             &SeparableForwardRowsArgs::cuda_rows, rows_element.data(), rows_host.data());
  EXPECT_TRUE(test::same_floats(rows_element, rows_host)) << "rows";

  std::vector<float> element(spectrum_floats, -1.0f), host(spectrum_floats, -1.0f);
  // The columns step reads the element rows in both forms, so only the columns step differs
  // between the two runs.
  both_forms(catalogue::SeparableForwardColumns, blocks, T,
             {T, rows_element.data(), nullptr, W, c.half, x, y}, &SeparableForwardColumnsArgs::cuda_rgbpyr,
             element.data(), host.data());
  EXPECT_TRUE(test::same_floats(element, host)) << "columns";

  std::vector<float> exact(spectrum_floats, -1.0f);
  std::vector<int> used;
  // Kept frequencies lie at most half from zero either way round the circle. For example, W = 8
  // and half = 3 keep 0–3 and 5–7, and drop 4.
  for (int j = 0; j < W; ++j) {
    if (j <= c.half || j >= W - c.half) used.push_back(j);
  }
  // The exact transform fills one (u, v) frequency per launch, so it runs once for each kept pair.
  for (int u : used) {
    for (int v : used) {
      kernels::ForwardTransformArgs a{u, v, T, image.data(), exact.data(), rgb_start,
                                      W, x, y, c.clos,       c.rows};
      device::host_form(catalogue::FourierLevel0.entry)(blocks, T, &a);
    }
  }
  // Both sum W² samples of at most 255 with twiddles of float phases: rounding, far below one sample.
  const double tolerance = 2e-6 * W * W * 255;
  double largest = 0.0;
  for (int i = 0; i < windows; ++i) {
    for (int v : used) {
      for (int u : used) {
        // The layout is window, then v, then u, then the six floats.
        const std::size_t at = ((static_cast<std::size_t>(i) * W + v) * W + u) * 6;
        for (int k = 0; k < 6; ++k) {
          ASSERT_NEAR(element[at + k], exact[at + k], tolerance)
              << "window " << i << " v " << v << " u " << u;
          largest = std::max(largest, std::fabs(static_cast<double>(exact[at + k])));
        }
      }
    }
  }
  // Keeps the tolerance from passing trivially on spectra that are near zero.
  EXPECT_GT(largest, 100 * tolerance) << "the spectra should be far larger than the tolerance";
  // Frequencies that no level keeps are not written.
  for (int i = 0; i < windows; ++i) {
    for (int v = 0; v < W; ++v) {
      for (int u = 0; u < W; ++u) {
        // count is nonzero only for members, and a frequency counts as kept only when both of its
        // axes are.
        const bool kept = std::count(used.begin(), used.end(), v) && std::count(used.begin(), used.end(), u);
        if (!kept) {
          // Only the first of the six floats is checked.
          ASSERT_EQ(element[((i * W + v) * W + u) * 6], -1.0f) << v << " " << u;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, SeparableForwardTest,
                         testing::Values(SeparableCase{3, 1, 10, 7, 2, 1}, SeparableCase{8, 3, 30, 20, 3, 2},
                                         SeparableCase{9, 4, 29, 20, 4, 8},  // windows reach past both edges
                                         SeparableCase{21, 5, 67, 45, 10, 3},
                                         SeparableCase{43, 10, 97, 50, 21, 21}));

struct InverseCase {
  int w;
  int windows;
  int threads;
};

class SeparableInverseTest : public testing::TestWithParam<InverseCase> {};

TEST_P(SeparableInverseTest, GivesBackTheWindowAndTheExactBandImage) {
  const InverseCase c = GetParam();
  // half = (w − 1) / 2 keeps every frequency of an odd window. For example, w = 5 keeps −2 to 2
  // and gives n = 3.
  const int w = c.w, x = c.windows, y = 1, half = (w - 1) / 2, n = w / 2 + 1;
  // Rounded up: 20 windows at 8 threads make 3 blocks, with 4 spare threads in the last.
  const int T = c.threads, blocks = (c.windows + T - 1) / T;
  // Windows of w × w samples side by side, and their whole spectra (frequencies −half … half).
  const std::vector<float> image = test::seeded_samples(static_cast<std::size_t>(w) * w * x * 3, w + 40);
  const std::size_t cells = static_cast<std::size_t>(w) * w * c.windows * 6;
  std::vector<float> rows(static_cast<std::size_t>(w) * (half + 1) * c.windows * 6), spectra(cells);
  // One row of windows: the image is w · x samples wide and w high, starting at offset 0.
  SeparableForwardRowsArgs f{T, const_cast<float*>(image.data()), rows.data(), 0, w, half, x, y, w * x, w};
  device::host_form(catalogue::SeparableForwardRows.entry)(blocks, T, &f);
  SeparableForwardColumnsArgs g{T, rows.data(), spectra.data(), w, half, x, y};
  device::host_form(catalogue::SeparableForwardColumns.entry)(blocks, T, &g);

  std::vector<float> columns_element(static_cast<std::size_t>(w) * n * c.windows * 6, -1.0f);
  std::vector<float> columns_host = columns_element;
  // The columns are done first, from the full spectra, into n columns per window.
  both_forms(catalogue::SeparableInverseColumns, blocks, T, {T, spectra.data(), nullptr, w, x, y},
             &SeparableInverseColumnsArgs::cuda_columns, columns_element.data(), columns_host.data());
  EXPECT_TRUE(test::same_floats(columns_element, columns_host)) << "columns";

  std::vector<float> element(cells, -1.0f), host(cells, -1.0f), exact(cells, -1.0f);
  both_forms(catalogue::SeparableInverseRows, blocks, T, {T, w, nullptr, columns_element.data(), w, x, y},
             &SeparableInverseRowsArgs::cuda_rgb, element.data(), host.data());
  EXPECT_TRUE(test::same_floats(element, host)) << "rows";

  // InverseLevels gives the exact band image to compare against.
  kernels::InverseTransformArgs a{T, w, exact.data(), spectra.data(), w, x, y};
  device::host_form(catalogue::InverseLevels.entry)(blocks, T, &a);
  for (int i = 0; i < c.windows; ++i) {
    for (int q = 0; q < w; ++q) {
      for (int p = 0; p < w; ++p) {
        const std::size_t at = ((static_cast<std::size_t>(i) * w + q) * w + p) * 6;
        for (int ch = 0; ch < 3; ++ch) {
          // Sample (p, q) of window i sits at column i · w + p of row q in the image, which is w ·
          // x wide.
          const float sample = image[((q * w * x) + i * w + p) * 3 + ch];
          ASSERT_NEAR(element[at + 2 * ch], sample, 0.01) << "window " << i << " q " << q << " p " << p;
          ASSERT_NEAR(element[at + 2 * ch], exact[at + 2 * ch], 0.01) << "window " << i << " q " << q;
          ASSERT_EQ(element[at + 2 * ch + 1], -1.0f) << "the odd slots are left alone";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LevelSizes, SeparableInverseTest,
                         testing::Values(InverseCase{1, 3, 2}, InverseCase{3, 17, 16}, InverseCase{5, 20, 8},
                                         InverseCase{11, 33, 16}, InverseCase{21, 5, 4}));

struct FoldCase {
  int W;
  int w;
  int windows;
};

class FilterFoldTest : public testing::TestWithParam<FoldCase> {};

// The screening mode reads each level's spectrum through the level's filter instead of storing it: the
// columns' sums must be those of the level filter's launch followed by the columns' own, bit for bit, in both
// forms.
TEST_P(FilterFoldTest, ColumnsThroughTheFilterAreTheFilterLaunchThenTheColumns) {
  const FoldCase c = GetParam();
  // n is the number of columns for a level of size w: w = 21 gives 11.
  const int T = 8, blocks = c.windows / T + 1, n = c.w / 2 + 1;
  const std::size_t spectrum = static_cast<std::size_t>(c.W) * c.W * c.windows * 6;
  const std::size_t level = static_cast<std::size_t>(c.w) * c.w * c.windows * 6;
  // The W × W spectrum of each window, followed by room for its w × w level.
  std::vector<float> pyramid = test::seeded_samples(spectrum + level, c.W + c.w);
  const std::vector<float> filter = test::seeded_samples(static_cast<std::size_t>(c.W) * c.W, c.w);
  kernels::LevelFilterArgs f{
      T, pyramid.data(), static_cast<int>(spectrum), const_cast<float*>(filter.data()), c.W, c.w, c.windows};
  // The filter launch writes each window's level, taken through the W × W filter, after the
  // spectrum. That is where the stored columns below read it.
  catalogue::FilterLevels.entry.element_form(blocks, T, &f);

  const std::size_t column_floats = static_cast<std::size_t>(c.w) * n * c.windows * 6;
  std::vector<float> stored(column_floats, -1.0f), folded_element(column_floats, -2.0f),
      folded_host(column_floats, -3.0f);
  SeparableInverseColumnsArgs a{T, pyramid.data() + spectrum, stored.data(), c.w, c.windows, 1};
  catalogue::SeparableInverseColumns.entry.element_form(blocks, T, &a);
  // The folded launch gets the whole spectrum, the filter and W instead of the level. It must
  // reach the same sums without the stored level.
  SeparableInverseColumnsArgs folded{T, pyramid.data(), nullptr,       c.w, c.windows,
                                     1, nullptr,        filter.data(), c.W};
  both_forms(catalogue::SeparableInverseColumns, blocks, T, folded,
             &SeparableInverseColumnsArgs::cuda_columns, folded_element.data(), folded_host.data());
  // Both forms must equal the stored path bit for bit, not merely come close.
  EXPECT_TRUE(test::same_floats(folded_element, stored));
  EXPECT_TRUE(test::same_floats(folded_host, stored));
}

INSTANTIATE_TEST_SUITE_P(Levels, FilterFoldTest,
                         testing::Values(FoldCase{3, 1, 5}, FoldCase{9, 5, 17}, FoldCase{21, 11, 9},
                                         FoldCase{43, 21, 20}, FoldCase{44, 21, 3}));

TEST(SeparableTransforms, AxisTwiddlesAreTheExactTransformsTwiddles) {
  // Windows of 3, 21 and 43, with every frequency k checked against every coordinate c.
  for (int W : {3, 21, 43}) {
    for (int k = 0; k < W; ++k) {
      for (int c = 0; c < W; ++c) {
        kernels::ForwardTransformArgs a{};
        a.u = k;
        a.windowsize = W;
        const kernels::Twiddle axis = kernels::forward_axis_twiddle(k, c, W);
        // The exact twiddle with its other coordinate at 0 is the one-axis case, and it must match
        // exactly, not within a tolerance.
        const kernels::Twiddle exact = kernels::forward_twiddle(a, c, 0);
        ASSERT_EQ(axis.cosine, exact.cosine);
        ASSERT_EQ(axis.sine, exact.sine);
        const kernels::Twiddle inverse = kernels::inverse_twiddle(W, k, 0, c, 0);
        // For the inverse, only the sine is compared.
        ASSERT_EQ(kernels::inverse_axis_twiddle(k, c, W).sine, inverse.sine);
      }
    }
  }
}

}  // namespace
}  // namespace quorva
