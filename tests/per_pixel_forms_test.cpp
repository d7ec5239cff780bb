// The host's vector forms of the per-pixel kernels, the level filter and the colour window's column sums
// against their element forms, bit for bit: on element counts that are no multiple of any vector or chunk, on
// launches that cover more than every element, fewer than every element, and launches whose `threads`
// argument is not their block size. Floats an element does not write keep their starting value in both forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "checks/kernel_catalogue.h"
#include "device/host_backend.h"
#include "host_forms/colour_forms.h"
#include "support/form_launches.h"
#include "support/seeded_values.h"

namespace quorva {
namespace {

using test::Launch;
using test::launches_over;
using test::run_both;

const int kElementCounts[] = {1, 17, 1000, 3001};

// Channel values an image or band can hold: whole values, fractions, the ends of the range, and values
// outside it.
std::vector<float> channel_values(std::size_t count, unsigned seed) {
  std::vector<float> v = test::seeded_samples(count, seed);
  const std::vector<float> fractions = test::seeded_floats(count, seed + 1, -3.0f, 300.0f);
  const float specials[] = {0.0f,  255.0f, 10.0f, 11.0f,  10.3149f,
                            -0.0f, -1.0f,  1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                            NAN};
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 3 == 1) v[i] = fractions[i];
    if (i % 7 == 5) v[i] = specials[(i / 7) % std::size(specials)];
  }
  // One pixel all −0, whose conversion keeps the sign in every channel.
  for (std::size_t i = 3; i < 6 && i < count; ++i) v[i] = -0.0f;
  return v;
}

// Both forms in the method's arithmetic and in the screening mode's.
const kernels::Arithmetic kArithmetic[] = {kernels::Arithmetic::exact, kernels::Arithmetic::screening};

TEST(PerPixelForms, ColourConversionIsTheElementForm) {
  for (kernels::Arithmetic arithmetic : kArithmetic) {
    for (int n : kElementCounts) {
      for (const Launch& l : launches_over(n)) {
        const std::vector<float> rgb = channel_values(3 * static_cast<std::size_t>(n), n);
        std::vector<float> element(rgb.size(), -7.0f), fast(rgb.size(), -7.0f);
        kernels::ColourConversionArgs a{l.threads, const_cast<float*>(rgb.data()), element.data(), n, 1,
                                        arithmetic};
        kernels::ColourConversionArgs b = a;
        b.cuda_blkout = fast.data();
        run_both(catalogue::RGB2XYZ, a, b, l);
        ASSERT_TRUE(test::same_floats(element, fast)) << "to XYZ, " << n << " pixels";

        // To Lab in place, from the XYZ just made and from values across the companding function's range.
        std::vector<float> xyz = test::seeded_floats(rgb.size(), n, -0.1f, 1.2f);
        for (std::size_t k = 0; k < xyz.size(); k += 5) xyz[k] = element[k];
        std::vector<float> in_place_element = xyz, in_place_fast = xyz;
        a = {l.threads, in_place_element.data(), in_place_element.data(), n, 1, arithmetic};
        b = {l.threads, in_place_fast.data(), in_place_fast.data(), n, 1, arithmetic};
        run_both(catalogue::XYZ2LAB, a, b, l);
        ASSERT_TRUE(test::same_floats(in_place_element, in_place_fast)) << "to Lab, " << n << " pixels";
      }
    }
  }
}

TEST(PerPixelForms, BandLabIsTheElementForm) {
  for (kernels::Arithmetic arithmetic : kArithmetic) {
    for (int n : kElementCounts) {
      for (const Launch& l : launches_over(n)) {
        std::vector<float> element = channel_values(6 * static_cast<std::size_t>(n), 2 * n);
        std::vector<float> fast = element;
        const kernels::BandLabArgs a{l.threads, element.data(), element.data() + 1, n, arithmetic};
        const kernels::BandLabArgs b{l.threads, fast.data(), fast.data() + 1, n, arithmetic};
        run_both(catalogue::BandLab, a, b, l);
        ASSERT_TRUE(test::same_floats(element, fast)) << n << " band pixels";
      }
    }
  }
}

// Every pixel of the portrait image is the landscape one's across the diagonal, in both forms: images of one
// pixel, of one column, a few rows short of and beyond a band of rows, and wider than high.
TEST(PerPixelForms, TheTurnToPortraitReflectsAboutTheDiagonal) {
  const int sizes[][2] = {{1, 1},   {1, 40},  {3, 5},   {17, 15}, {17, 33},
                          {25, 16}, {40, 17}, {3, 255}, {3, 257}, {2, 600}};
  for (const auto& [clos, rows] : sizes) {
    const int n = clos * rows;
    const std::vector<float> landscape = channel_values(3 * static_cast<std::size_t>(n), n);
    for (const Launch& l : launches_over(n)) {
      std::vector<float> element(landscape.size(), -7.0f), fast(landscape.size(), -7.0f);
      const kernels::TurnToPortraitArgs a{l.threads, landscape.data(), element.data(), clos, rows};
      kernels::TurnToPortraitArgs b = a;
      b.portrait = fast.data();
      run_both(catalogue::TurnToPortrait, a, b, l);
      ASSERT_TRUE(test::same_floats(element, fast)) << clos << " x " << rows << ", threads " << l.threads;
    }
    std::vector<float> expected(landscape.size());
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < clos; ++x) {
        for (int c = 0; c < 3; ++c) expected[3 * (y * clos + x) + c] = landscape[3 * (x * rows + y) + c];
      }
    }
    std::vector<float> portrait(landscape.size(), -7.0f);
    const Launch whole = launches_over(n).front();
    const kernels::TurnToPortraitArgs a{whole.threads, landscape.data(), portrait.data(), clos, rows};
    device::host_form(catalogue::TurnToPortrait.entry)(whole.blocks, whole.block_size, &a);
    ASSERT_TRUE(test::same_floats(expected, portrait)) << clos << " x " << rows;
  }
}

// Whether two planes of sums are the same bit for bit, but that a sum which is not a number may be so with
// either sign: which of two such operands an addition passes on is the compiler's choice, and such a sum
// flags nothing and is reported as null whatever its sign.
bool same_sums(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::isnan(a[k]) && std::isnan(b[k])) continue;
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, &a[k], sizeof x);
    std::memcpy(&y, &b[k], sizeof y);
    if (x != y) return false;
  }
  return true;
}

// Lab values whose differences span twelve decades, so that a running double sum rounds and the order of
// its additions shows, with the special values of channel_values among them.
std::vector<float> wide_lab_values(std::size_t count, unsigned seed) {
  std::vector<float> v = test::seeded_floats(count, seed, -1.0f, 1.0f);
  const std::vector<float> special = channel_values(count, seed);
  for (std::size_t i = 0; i < count; ++i) {
    v[i] *= std::pow(10.0f, static_cast<float>(static_cast<int>(i % 13) - 6));
    if (i % 11 == 3) v[i] = special[i];
  }
  return v;
}

struct BoxSumCase {
  int xsamples;
  int ysamples;
  int windowsize;
};

TEST(PerPixelForms, ColumnBoxSumsAreTheElementForms) {
  // Several chunks and a part of one across; a window as high as the image; one pixel wide; none that fits.
  const BoxSumCase cases[] = {{150, 40, 7}, {64, 21, 21}, {3, 5, 1}, {200, 9, 10}};
  for (const BoxSumCase& c : cases) {
    const std::size_t pixels = static_cast<std::size_t>(c.xsamples) * c.ysamples;
    const std::vector<float> lab0 = wide_lab_values(3 * pixels, c.xsamples);
    const std::vector<float> lab1 = wide_lab_values(3 * pixels, c.ysamples + 7);
    for (const Launch& l : launches_over(c.xsamples)) {
      std::vector<double> element(pixels, -7.0), fast(pixels, -7.0);
      kernels::ColumnBoxSumsArgs a{l.threads,
                                   const_cast<float*>(lab0.data()),
                                   const_cast<float*>(lab1.data()),
                                   element.data(),
                                   c.windowsize,
                                   c.xsamples,
                                   c.ysamples};
      kernels::ColumnBoxSumsArgs b = a;
      b.cuda_columns = fast.data();
      run_both(catalogue::ColumnBoxSums, a, b, l);
      ASSERT_TRUE(same_sums(element, fast))
          << c.xsamples << " x " << c.ysamples << ", window " << c.windowsize << ", " << l.blocks
          << " blocks of " << l.block_size << ", threads " << l.threads;
    }
  }
}

TEST(PerPixelForms, TheSrgbTablesAreTheElementFormsFunction) {
  for (int k = 0; k < 256; ++k) {
    const float c = static_cast<float>(k);
    EXPECT_EQ(kernels::linearise_srgb(c), host_forms::srgb_table<kernels::Arithmetic::exact>()[k]) << k;
    EXPECT_EQ(kernels::linearise_srgb<kernels::Arithmetic::screening>(c),
              host_forms::srgb_table<kernels::Arithmetic::screening>()[k])
        << k;
  }
}

// Band cells of `windows` windows of w × w for one eye, relative to slot 1: L* at 6p, green at 6p + 1, a* at
// 6p + 2, b* at 6p + 4. Neighbouring pixels differ by colour steps up to `step`, and some greens are 0 (a
// contrast that is not a number when both are).
std::vector<float> band_cells(int windows, int w, unsigned seed, float step) {
  const std::size_t pixels = static_cast<std::size_t>(windows) * w * w;
  std::vector<float> cells = test::seeded_floats(6 * pixels + 1, seed, 0.0f, step);
  const std::vector<float> greens = test::seeded_floats(pixels, seed + 1, 0.0f, 255.0f);
  for (std::size_t p = 0; p < pixels; ++p) cells[6 * p + 2] = p % 5 == 0 ? 0.0f : greens[p];
  return cells;
}

struct CompareCase {
  int w;
  int windows;
};

// Both eyes' bands and adaptation luminances: steps around the thresholds in both eyes; in every third
// window the second eye is nearly flat, so that unmatched pairs win there.
struct CompareInputs {
  std::vector<float> cells0;
  std::vector<float> cells1;
  std::vector<float> lum0;
  std::vector<float> lum1;
};

CompareInputs compare_inputs(CompareCase c) {
  CompareInputs in{band_cells(c.windows, c.w, c.w, 9.0f), band_cells(c.windows, c.w, c.w + 50, 9.0f),
                   test::seeded_floats(c.windows, 3, -0.4f, 2.5f),
                   test::seeded_floats(c.windows, 4, -0.4f, 2.5f)};
  const std::vector<float> flat = band_cells(c.windows, c.w, c.w + 90, 1.0f);
  const std::ptrdiff_t window_floats = 6 * static_cast<std::ptrdiff_t>(c.w) * c.w;
  for (int i = 0; i < c.windows; i += 3) {
    std::copy_n(flat.data() + i * window_floats, window_floats, in.cells1.data() + i * window_floats);
  }
  return in;
}

// Runs both forms with the colour step thresholds high and low over every launch shape; returns the windows
// the element form flagged, summed over the launches.
int flags_of_both_forms(CompareCase c, CompareInputs& in, float high, float low) {
  int flagged = 0;
  for (const Launch& l : launches_over(c.windows)) {
    std::vector<float> element(c.windows, -7.0f), fast(c.windows, -7.0f);
    kernels::ContourCompareArgs a{l.threads,
                                  high,
                                  low,
                                  in.lum0.data(),
                                  in.lum1.data(),
                                  in.cells0.data() + 1,
                                  in.cells1.data() + 1,
                                  element.data(),
                                  c.w,
                                  c.windows};
    kernels::ContourCompareArgs b = a;
    b.cuda_result = fast.data();
    run_both(catalogue::CompareLevel, a, b, l);
    EXPECT_TRUE(test::same_floats(element, fast))
        << "w " << c.w << ", " << c.windows << " windows, thresholds " << high << " and " << low;
    flagged += static_cast<int>(std::count(element.begin(), element.end(), 255.0f));
  }
  return flagged;
}

class ContourCompareFormTest : public testing::TestWithParam<CompareCase> {};

TEST_P(ContourCompareFormTest, FlagsTheElementFormsWindows) {
  const CompareCase c = GetParam();
  CompareInputs in = compare_inputs(c);
  EXPECT_GT(flags_of_both_forms(c, in, 7.0f, 2.3f), 0) << "the case should flag some windows";
}

// Thresholds a caller of the library may pass: infinite, not a number, negative, zero.
TEST(ContourCompareForm, FlagsTheElementFormsWindowsAtAnyThresholds) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float thresholds[][2] = {{7.0f, kInf}, {kInf, 2.3f},  {kInf, kInf},   {NAN, 2.3f},
                                 {7.0f, NAN},  {7.0f, -1.0f}, {-1.0f, -1.0f}, {0.0f, 0.0f}};
  const CompareCase c{5, 70};
  CompareInputs in = compare_inputs(c);
  for (const auto& [high, low] : thresholds) flags_of_both_forms(c, in, high, low);
}

INSTANTIATE_TEST_SUITE_P(Levels, ContourCompareFormTest,
                         testing::Values(CompareCase{3, 37}, CompareCase{5, 70}, CompareCase{11, 29},
                                         CompareCase{23, 19}));

struct ImageCase {
  int W;
  int clos;
  int rows;
  int ox;
  int oy;
};

class AdaptationLuminanceFormTest : public testing::TestWithParam<ImageCase> {};

TEST_P(AdaptationLuminanceFormTest, GivesTheElementFormsLuminances) {
  const ImageCase c = GetParam();
  const std::vector<float> image =
      test::seeded_floats(static_cast<std::size_t>(c.clos) * c.rows * 3, c.W, 0, 255);
  const int x = c.clos / c.W, y = c.rows / c.W;  // with an offset, the last windows reach past the image
  for (const Launch& l : launches_over(x * y)) {
    std::vector<float> element(x * y + 1, -7.0f), fast(x * y + 1, -7.0f);
    const kernels::AdaptationLuminanceArgs a{
        l.threads, 250.0f, c.oy * c.W + c.ox, const_cast<float*>(image.data()), element.data(), c.W, x, y,
        c.clos,    c.rows};
    kernels::AdaptationLuminanceArgs b = a;
    b.cuda_averagelum = fast.data();
    run_both(catalogue::AdaptationLuminance, a, b, l);
    ASSERT_TRUE(test::same_floats(element, fast)) << "W " << c.W;
  }
}

INSTANTIATE_TEST_SUITE_P(Images, AdaptationLuminanceFormTest,
                         testing::Values(ImageCase{3, 10, 7, 0, 0}, ImageCase{3, 100, 70, 2, 1},
                                         ImageCase{9, 29, 20, 4, 8}, ImageCase{21, 200, 90, 10, 3},
                                         ImageCase{43, 90, 50, 21, 21}));

struct FilterCase {
  int W;
  int w;
  int windows;
};

class LevelFilterFormTest : public testing::TestWithParam<FilterCase> {};

TEST_P(LevelFilterFormTest, WritesTheElementFormsLevelSpectra) {
  const FilterCase c = GetParam();
  const std::size_t source_floats = static_cast<std::size_t>(c.windows) * c.W * c.W * 6;
  const std::vector<float> start = test::seeded_floats(
      source_floats + static_cast<std::size_t>(c.windows) * c.w * c.w * 6, c.W, -9e3f, 9e3f);
  std::vector<float> filter = test::seeded_floats(static_cast<std::size_t>(c.W) * c.W, c.w, 0.0f, 1.0f);
  for (const Launch& l : launches_over(c.windows)) {
    std::vector<float> element = start, fast = start;
    const kernels::LevelFilterArgs a{
        l.threads, element.data(), static_cast<int>(source_floats), filter.data(), c.W, c.w, c.windows};
    kernels::LevelFilterArgs b = a;
    b.cuda_rgbpyr = fast.data();
    run_both(catalogue::FilterLevels, a, b, l);
    ASSERT_TRUE(test::same_floats(element, fast)) << "W " << c.W << ", w " << c.w;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelFilterFormTest,
                         testing::Values(FilterCase{9, 3, 70}, FilterCase{9, 9, 17}, FilterCase{21, 11, 23},
                                         FilterCase{43, 23, 7}, FilterCase{43, 1, 5}));

}  // namespace
}  // namespace quorva
