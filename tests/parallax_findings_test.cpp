// The figures a matching's findings sum up from its pixels: the lower median and the range of the reliable
// disparities, and the shares of the other kinds, against sorting the same values.
#include "parallax/parallax_findings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernels/disparity_selection_kernels.h"

namespace quorva {
namespace {

// The lower middle of the sorted values.
int sorted_lower_median(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

struct MedianCase {
  std::vector<int> reliable;
  std::vector<int> others;  // values at pixels of another kind, which must not count
};

class ReliableMedianTest : public testing::TestWithParam<MedianCase> {};

TEST_P(ReliableMedianTest, IsTheLowerMiddleOfTheReliableValuesAlone) {
  const MedianCase c = GetParam();
  // The reliable values, then the others, each at the place a stride prime to the count gives it.
  std::vector<int> values = c.reliable;
  values.insert(values.end(), c.others.begin(), c.others.end());
  const std::size_t n = values.size();
  std::vector<std::int16_t> first_k(n);
  std::vector<std::uint8_t> kind(n);
  ParallaxFindings f;
  f.kinds.resize(n);
  f.disparity.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = n % 7 == 0 ? i : (i * 7) % n;
    first_k[at] = static_cast<std::int16_t>(values[i]);
    kind[at] =
        i < c.reliable.size() ? kernels::kReliable : (i % 2 == 0 ? kernels::kOccluded : kernels::kUnreliable);
    f.kinds[at] = static_cast<ParallaxPixel>(kind[at]);
    f.disparity[at] = kind[at] == kernels::kOccluded ? NAN : static_cast<float>(values[i]);
  }

  EXPECT_EQ(median_reliable_k(first_k, kind), c.reliable.empty() ? 0 : sorted_lower_median(c.reliable));
  summarise_parallax(f);
  ASSERT_EQ(f.any_reliable, !c.reliable.empty());
  if (c.reliable.empty()) return;
  EXPECT_EQ(f.median_disparity, sorted_lower_median(c.reliable));
  EXPECT_EQ(f.min_disparity, *std::min_element(c.reliable.begin(), c.reliable.end()));
  EXPECT_EQ(f.max_disparity, *std::max_element(c.reliable.begin(), c.reliable.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReliableMedianTest,
    testing::Values(MedianCase{{5}, {}}, MedianCase{{}, {3, 4}},
                    MedianCase{{4, -2}, {100}},                     // an even count: the lower middle
                    MedianCase{{3, 3, 3, -1, 9, 9}, {0, 0, 0, 0}},  // repeats around the middle
                    MedianCase{{-32768, 32767, 0}, {-5}},           // the ends of 16 bits
                    MedianCase{{-32768, -32768, 32767}, {}}, MedianCase{{32767, 32767, -4, 12}, {7, 7, 7}}));

// Every pixel counts once in the shares, whatever its kind.
TEST(ParallaxSummary, SharesCountEachKindOfPixel) {
  ParallaxFindings f;
  f.kinds = {ParallaxPixel::kReliable, ParallaxPixel::kInterpolated, ParallaxPixel::kOccluded,
             ParallaxPixel::kInterpolated, ParallaxPixel::kReliable};
  f.disparity = {2, 0, NAN, 1, -3};
  summarise_parallax(f);
  EXPECT_DOUBLE_EQ(f.interpolated_share, 0.4);
  EXPECT_DOUBLE_EQ(f.occluded_share, 0.2);
  EXPECT_EQ(f.median_disparity, -3);
  EXPECT_EQ(f.min_disparity, -3);
  EXPECT_EQ(f.max_disparity, 2);
}

}  // namespace
}  // namespace quorva
