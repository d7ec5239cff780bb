/*
 * Tests lumcolor_check, which converts both eyes to Lab on a backend, sums the Lab distance over
 * every window and counts the window positions above the threshold. It returns -1 when a copy or
 * launch fails. The fixture builds a workspace on a FaultyBackend that records each launch and
 * copy and can fail at a chosen one. This lets tests read the kernel list, the Lab planes and
 * host_result after a call. Both transform modes are checked against a direct computation, at the
 * edges of the counted range, across thread and block counts, and at each point of failure.
 */
#include "checks/lumcolor_check.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <vector>

#include "checks/kernel_catalogue.h"
#include "kernels/lab_arithmetic.h"
#include "support/faulty_backend.h"
#include "support/seeded_values.h"

namespace quorva {
namespace {

// A fixed-seed linear congruential sequence: each float is bits 16 and up of the state, modulo
// 256. Every channel therefore holds 0 to 255, and a seed always gives the same image.
std::vector<float> seeded(int clos, int rows, unsigned seed) {
  std::vector<float> image(static_cast<std::size_t>(clos) * rows * 3);
  unsigned state = seed;
  for (float& v : image) {
    state = state * 1103515245u + 12345u;
    v = static_cast<float>((state >> 16) % 256);
  }
  return image;
}

// The Euclidean Lab distance of two pixels, computed with the kernels' own conversions in their
// default arithmetic, the same calls the tests below treat as the method.
double lab_distance(const float* rgb0, const float* rgb1) {
  const kernels::Colour lab0 = kernels::xyz_to_lab(kernels::srgb_to_xyz({rgb0[0], rgb0[1], rgb0[2]}));
  const kernels::Colour lab1 = kernels::xyz_to_lab(kernels::srgb_to_xyz({rgb1[0], rgb1[1], rgb1[2]}));
  return std::sqrt(std::pow(lab0.c0 - lab1.c0, 2) + std::pow(lab0.c1 - lab1.c1, 2) +
                   std::pow(lab0.c2 - lab1.c2, 2));
}

class LumColorCheckTest : public testing::Test {
 protected:
  // Captures stdout so what create_workspace prints stays out of the test's output, then sets the
  // mode the next check will use.
  void create(int clos, int rows, int windowsize, TransformMode mode = TransformMode::exact) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(create_workspace(backend_, ws_, clos, rows, windowsize, 1, 0));
    testing::internal::GetCapturedStdout();
    ws_.transform_mode = mode;
  }
  int check(const std::vector<float>& image0, const std::vector<float>& image1, int threads_per_block = 512) {
    return lumcolor_check(backend_, ws_, image0.data(), image1.data(), 25.0f, threads_per_block);
  }
  void TearDown() override { release_workspace(backend_, ws_); }

  test::FaultyBackend backend_;
  CompareWorkspace ws_;
};

// Both modes: the exact one sums each window in float, term by term; the screening one by running sums in
// double.
class LumColorModesTest : public LumColorCheckTest, public testing::WithParamInterface<TransformMode> {};

// After the check both eyes' RGB stay in dev_rgb. The launches are the two conversions per eye,
// followed by one compare kernel in exact mode or by column then window box sums in fast mode.
TEST_P(LumColorModesTest, IdenticalImagesFlagNothingAndStayOnTheDevice) {
  create(40, 30, 9, GetParam());
  const std::vector<float> image = seeded(40, 30, 5);
  EXPECT_EQ(check(image, image), 0);
  for (int g = 0; g < 2; ++g) {
    EXPECT_TRUE(std::equal(image.begin(), image.end(), ws_.dev_rgb[g])) << "kept for the contour check";
  }
  std::vector<std::string> expected{"RGB2XYZ_cuda_kernel", "XYZ2LAB_cuda_kernel", "RGB2XYZ_cuda_kernel",
                                    "XYZ2LAB_cuda_kernel"};
  if (GetParam() == TransformMode::exact) {
    expected.emplace_back("CompareLumColor_cuda_kernel");
  } else {
    expected.insert(expected.end(), {"ColumnBoxSums_kernel", "WindowBoxSums_kernel"});
  }
  EXPECT_EQ(backend_.launched, expected);
}

// Each eye's Lab plane is its colours converted in the mode's arithmetic, pixel for pixel: the screening
// one in fast mode, which differs from the method's for some of these pixels.
TEST_P(LumColorModesTest, TheLabPlanesAreTheModesArithmetic) {
  create(40, 30, 9, GetParam());
  const std::vector<float> images[2] = {seeded(40, 30, 5), seeded(40, 30, 6)};
  check(images[0], images[1]);
  // Counts pixels whose Lab differs from the exact arithmetic; some must differ in fast mode and
  // none in exact mode.
  int differing_from_the_method = 0;
  for (int g = 0; g < 2; ++g) {
    for (std::size_t p = 0; p < images[g].size(); p += 3) {
      const kernels::Colour rgb{images[g][p], images[g][p + 1], images[g][p + 2]};
      const kernels::Colour method = kernels::xyz_to_lab(kernels::srgb_to_xyz(rgb));
      const kernels::Colour expected = GetParam() == TransformMode::fast
                                           ? kernels::xyz_to_lab<kernels::Arithmetic::screening>(
                                                 kernels::srgb_to_xyz<kernels::Arithmetic::screening>(rgb))
                                           : method;
      const float* lab = ws_.dev_lab[g] + p;
      ASSERT_TRUE(test::same_floats({lab[0], lab[1], lab[2]}, {expected.c0, expected.c1, expected.c2}))
          << "eye " << g << ", pixel " << p / 3;
      differing_from_the_method +=
          !test::same_floats({lab[0], lab[1], lab[2]}, {method.c0, method.c1, method.c2});
    }
  }
  EXPECT_EQ(differing_from_the_method > 0, GetParam() == TransformMode::fast);
}

struct UniformCase {
  float grey0;
  float grey1;
};

class UniformPairTest : public LumColorCheckTest, public testing::WithParamInterface<UniformCase> {};

// With both images uniform, every window has the same mean, the single pixel distance e, so either
// all counted positions flag or none do. For 23 × 17 with a window of 5 that is 12 · 18 = 216.
TEST_P(UniformPairTest, FlagsEveryCountedPositionExactlyWhenTheDistanceExceedsTheThreshold) {
  const UniformCase c = GetParam();
  const int clos = 23, rows = 17, windowsize = 5;
  create(clos, rows, windowsize);
  const std::vector<float> image0 = test::uniform_float_image(clos, rows, c.grey0, c.grey0, c.grey0);
  const std::vector<float> image1 = test::uniform_float_image(clos, rows, c.grey1, c.grey1, c.grey1);
  const double e = lab_distance(image0.data(), image1.data());
  // A grey pair within 0.01 of the threshold could flip with float rounding, so such cases are
  // refused up front.
  ASSERT_GT(std::abs(e - 25.0), 0.01) << "pick greys clear of the threshold";
  EXPECT_EQ(check(image0, image1), e > 25.0 ? (rows - windowsize) * (clos - windowsize) : 0)
      << "distance " << e;
}

INSTANTIATE_TEST_SUITE_P(Greys, UniformPairTest,
                         testing::Values(UniformCase{100, 160}, UniformCase{100, 150}, UniformCase{0, 40},
                                         UniformCase{0, 80}, UniformCase{200, 255}, UniformCase{128, 128}));

TEST_P(LumColorModesTest, CountsAgreeWithADirectComputationOnRandomImages) {
  const int clos = 19, rows = 14, windowsize = 3;
  create(clos, rows, windowsize, GetParam());
  const std::vector<float> image0 = seeded(clos, rows, 1);
  std::vector<float> image1 = image0;
  // A colour cast over the top-left part, fading out, so that some windows are over and some under.
  for (int y = 0; y < rows; ++y) {
    // Lowers the red channel by 12 · (12 − x), floored at 0: by 144 at column 0, by 12 at column
    // 11, and not at all at column 12.
    for (int x = 0; x < clos; ++x)
      image1[(y * clos + x) * 3] =
          std::max(0.0f, image1[(y * clos + x) * 3] - 12.0f * static_cast<float>(12 - x));
  }
  int expected = 0;
  // The reference counts positions with y < rows − windowsize and x < clos − windowsize, the range
  // the check counts. It divides by 9 because the window is 3 × 3.
  for (int y = 0; y < rows - windowsize; ++y) {
    for (int x = 0; x < clos - windowsize; ++x) {
      double sum = 0;
      for (int c = x; c < x + windowsize; ++c) {
        for (int r = y; r < y + windowsize; ++r)
          sum += lab_distance(&image0[(r * clos + c) * 3], &image1[(r * clos + c) * 3]);
      }
      // A window mean within 1e-3 of 25 could be decided differently by float and double, so the
      // seeded images must avoid one.
      ASSERT_GT(std::abs(sum / 9 - 25.0), 1e-3) << "a window within rounding of the threshold";
      expected += sum / 9 > 25.0;
    }
  }
  ASSERT_GT(expected, 0);
  ASSERT_LT(expected, (rows - windowsize) * (clos - windowsize));
  EXPECT_EQ(check(image0, image1), expected);
  EXPECT_EQ(check(image0, image1, 7), expected) << "the block size does not matter";
}

TEST_P(LumColorModesTest, ADifferenceAtTheBottomRightPixelAloneIsNeverCounted) {
  create(20, 15, 5, GetParam());
  const std::vector<float> image0 = test::uniform_float_image(20, 15, 0, 0, 0);
  std::vector<float> image1 = image0;
  // The last pixel's red float is at (15 · 20 − 1) · 3. Only the window at position (15, 10)
  // covers it, and its result sits at host_result[10 · 20 + 15], row-major with the image width.
  const std::size_t last = (15 * 20 - 1) * 3;
  image1[last] = image1[last + 1] = image1[last + 2] = 1e6f;
  // Position (15, 10) is in the last row and column of positions, which the count leaves out
  // although the kernel flags it.
  EXPECT_EQ(check(image0, image1), 0);
  EXPECT_EQ(ws_.host_result[(15 - 5) * 20 + (20 - 5)], 255.0f) << "the kernel did flag the window";
}

TEST_P(LumColorModesTest, OneColumnMoreThanTheWindowCountsColumnZeroOnly) {
  // Six columns give two positions across, 0 and 1, and only 0 is counted. The last column lies
  // only under window 1, so nothing counts. The first column lies under window 0, so its positions
  // in rows 0 to 6 count, 12 − 5 = 7.
  const int windowsize = 5, clos = windowsize + 1, rows = 12;
  create(clos, rows, windowsize, GetParam());
  const std::vector<float> image0 = test::uniform_float_image(clos, rows, 0, 0, 0);
  std::vector<float> image1 = image0;
  for (int y = 0; y < rows; ++y) image1[(y * clos + clos - 1) * 3] = 1e5f;  // the last column only
  EXPECT_EQ(check(image0, image1), 0);
  EXPECT_EQ(ws_.host_result[1], 255.0f);
  EXPECT_EQ(ws_.host_result[0], 0.0f);

  for (int y = 0; y < rows; ++y) image1[(y * clos) * 3] = 1e5f;  // and now the first
  EXPECT_EQ(check(image0, image1), rows - windowsize);
}

TEST_P(LumColorModesTest, AnImageNarrowerOrLowerThanTheWindowFlagsNothing) {
  // A width of 4 is below the window of 5, so no window fits and nothing can be flagged. The
  // second workspace puts the short side in the height.
  create(4, 30, 5, GetParam());
  EXPECT_EQ(check(test::uniform_float_image(4, 30, 0, 0, 0), test::uniform_float_image(4, 30, 255, 0, 0)), 0);
  release_workspace(backend_, ws_);
  create(30, 4, 5, GetParam());
  EXPECT_EQ(check(test::uniform_float_image(30, 4, 0, 0, 0), test::uniform_float_image(30, 4, 255, 0, 0)), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, LumColorModesTest, testing::Values(TransformMode::exact, TransformMode::fast),
                         [](const testing::TestParamInfo<TransformMode>& info) {
                           return info.param == TransformMode::exact ? "exact" : "fast";
                         });

// The running sums of a large window over a textured pair: within a few float roundings of the exact mode's
// term-by-term sums, and the same bits on one thread and on several.
TEST_F(LumColorCheckTest, RunningSumsAreTheExactSumsUpToRoundingOnAnyNumberOfThreads) {
  // 157 × 121 with a window of 43 leaves 115 × 79 = 9085 positions, last row and column included.
  const int clos = 157, rows = 121, windowsize = 43;
  create(clos, rows, windowsize);
  const std::vector<float> image0 = seeded(clos, rows, 11);
  const std::vector<float> image1 = seeded(clos, rows, 12);
  const auto sums_of = [&](TransformMode mode, int threads) {
    ws_.transform_mode = mode;
    // The OpenMP thread count is set for this call only and put back to the processor count
    // afterwards.
    omp_set_num_threads(threads);
    std::vector<float> sums(static_cast<std::size_t>(clos) * rows, -1.0f);
    // The extra argument receives each position's window sum, laid out row-major with the image
    // width.
    lumcolor_check(backend_, ws_, image0.data(), image1.data(), 25.0f, 512, sums.data());
    omp_set_num_threads(omp_get_num_procs());
    return sums;
  };
  // Exact sums on two threads are the reference; running sums on one and on three threads must
  // match each other bit for bit.
  const std::vector<float> exact = sums_of(TransformMode::exact, 2);
  const std::vector<float> running = sums_of(TransformMode::fast, 1);
  EXPECT_TRUE(test::same_floats(sums_of(TransformMode::fast, 3), running));
  int positions = 0;
  for (int y = 0; y + windowsize <= rows; ++y) {
    for (int x = 0; x + windowsize <= clos; ++x, ++positions) {
      const float e = exact[static_cast<std::size_t>(y) * clos + x];
      const float r = running[static_cast<std::size_t>(y) * clos + x];
      // The float sum of 1849 terms near 50 each rounds to about 1e-7 of its value at every step.
      ASSERT_NEAR(r, e, 2e-4 * e) << "position " << x << ", " << y;
    }
  }
  EXPECT_EQ(positions, (clos - windowsize + 1) * (rows - windowsize + 1));
}

TEST(CompareLumColorKernel, ASumExactlyAtTheLimitIsNotFlagged) {
  // The limit is the threshold scaled by the window's pixel count, 43 · 43 · 25 = 46225, so a
  // window sum is compared without dividing.
  EXPECT_EQ(kernels::lumcolor_limit(43, 25.0f), 46225.0f);
  // Lab planes whose pixels differ by exactly 25 (and by a little more) everywhere.
  const int side = 43;
  std::vector<float> lab0(side * side * 3, 0.0f), at_limit(side * side * 3, 0.0f),
      above(side * side * 3, 0.0f);
  for (int p = 0; p < side * side; ++p) {
    // Only L differs. 50 against 25 gives exactly 25 per pixel, a sum of exactly 46225 that the
    // strict test does not flag. Against 24.99, each pixel is a little over 25 and the window
    // flags.
    lab0[3 * p] = 50.0f;
    at_limit[3 * p] = 25.0f;
    above[3 * p] = 24.99f;
  }
  device::HostBackend host;
  std::vector<float> result{-1.0f};
  EXPECT_TRUE(launch(
      host, catalogue::CompareLumColor, 1, 1,
      kernels::CompareLumColorArgs{1, lab0.data(), at_limit.data(), result.data(), side, 25.0f, side, side}));
  EXPECT_EQ(result[0], 0.0f);
  EXPECT_TRUE(launch(
      host, catalogue::CompareLumColor, 1, 1,
      kernels::CompareLumColorArgs{1, lab0.data(), above.data(), result.data(), side, 25.0f, side, side}));
  EXPECT_EQ(result[0], 255.0f);
}

// The fail fields give which copy, counted from 1, the backend fails, with 0 for none.
// copies_to_device and kernels_ran are what the check must have done by then.
struct CopyFailureCase {
  int fail_to_device_at;
  int fail_to_host_at;
  const char* message;
  int copies_to_device;
  bool kernels_ran;
};

class LumColorCopyFailureTest : public LumColorCheckTest,
                                public testing::WithParamInterface<CopyFailureCase> {};

TEST_P(LumColorCopyFailureTest, AFailedCopyIsReportedAndReturnsMinusOne) {
  const CopyFailureCase c = GetParam();
  create(20, 20, 5);
  backend_.copies_to_device = 0;  // the filter upload of creation is not part of the check
  backend_.fail_copy_to_device_at = c.fail_to_device_at;
  backend_.fail_copy_to_host_at = c.fail_to_host_at;
  const std::vector<float> image = test::uniform_float_image(20, 20, 1, 2, 3);
  testing::internal::CaptureStdout();
  EXPECT_EQ(check(image, image), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
  EXPECT_EQ(backend_.copies_to_device, c.copies_to_device);
  EXPECT_EQ(backend_.launched.empty(), !c.kernels_ran);
}

// Failing the first or second upload stops before any kernel runs. Failing the first copy back
// comes after both uploads and the kernels, with the message the host copy prints.
INSTANTIATE_TEST_SUITE_P(Copies, LumColorCopyFailureTest,
                         testing::Values(CopyFailureCase{1, 0, "CUDA Memcpy error!\n", 1, false},
                                         CopyFailureCase{2, 0, "CUDA Memcpy error!\n", 2, false},
                                         CopyFailureCase{0, 1, "cudaMemcpy error! \n", 2, true}));

class LumColorLaunchFailureTest : public LumColorCheckTest, public testing::WithParamInterface<int> {};

// A device error in any of the five launches: no result is copied back and the check fails.
TEST_P(LumColorLaunchFailureTest, AFailedLaunchReturnsMinusOneWithoutCopyingBack) {
  create(20, 20, 5);
  backend_.fail_launch_at = GetParam();
  const std::vector<float> image = test::uniform_float_image(20, 20, 1, 2, 3);
  EXPECT_EQ(check(image, image), -1);
  // The failing launch is itself recorded, so the list holds exactly as many launches as the
  // failing index; 5 is the last launch in exact mode.
  EXPECT_EQ(backend_.launched.size(), static_cast<std::size_t>(GetParam()));
  EXPECT_EQ(backend_.copies_to_host, 0);
}

INSTANTIATE_TEST_SUITE_P(Launches, LumColorLaunchFailureTest, testing::Values(1, 4, 5));

}  // namespace
}  // namespace quorva
