// The host forms of the view matcher's kernels against their element forms, bit for bit: on sizes that are
// no multiple of any vector, band or run, search ranges reaching past both edges of the image, launches over
// more than every element, fewer, and with a `threads` argument that is not the block size; then the whole
// matcher in the host's forms against its element forms, on one thread and on several.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "checks/kernel_catalogue.h"
#include "parallax/view_matcher.h"
#include "support/faulty_backend.h"
#include "support/form_launches.h"
#include "support/seeded_values.h"
#include "support/stereo_scene.h"

namespace quorva {
namespace {

using std::int16_t;
using std::uint16_t;
using std::uint64_t;
using std::uint8_t;
using test::Launch;
using test::launches_over;
using test::run_both;

// Census signatures of two eyes: seeded bits for the first, and for the second the first's moved by
// (dx, dy), a quarter of them with one bit flipped (new bits where nothing moves in), so that distances run
// from 0 to all 48 bits and the true offset is the clear best.
struct CensusPair {
  std::vector<uint64_t> first;
  std::vector<uint64_t> second;
};

CensusPair census_pair(int width, int height, int dx, int dy, unsigned seed) {
  std::mt19937_64 random(seed);
  const uint64_t bits = (uint64_t{1} << kernels::kCensusBits) - 1;
  CensusPair p{std::vector<uint64_t>(static_cast<std::size_t>(width) * height), {}};
  for (uint64_t& v : p.first) v = random() & bits;
  p.second.resize(p.first.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int sx = x - dx, sy = y - dy;
      const bool seen = sx >= 0 && sx < width && sy >= 0 && sy < height;
      const uint64_t flip = random() % 4 == 0 ? uint64_t{1} << (random() % kernels::kCensusBits) : 0;
      p.second[static_cast<std::size_t>(y) * width + x] =
          (seen ? p.first[static_cast<std::size_t>(sy) * width + sx] : random() & bits) ^ flip;
    }
  }
  return p;
}

template <class T>
std::vector<T> seeded_integers(std::size_t count, unsigned seed, int low, int high) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(low, high);
  std::vector<T> values(count);
  for (T& v : values) v = static_cast<T>(value(random));
  return values;
}

// Float for float, bit for bit: any rounding the lanes changed would show in the last bits of some pixel.
TEST(MatcherForms, LuminanceIsTheElementForms) {
  for (const int n : {1, 7, 1023, 1025, 4099}) {
    std::vector<float> rgb = test::seeded_samples(3 * n, n);
    for (std::size_t i = 0; i < rgb.size(); i += 5) rgb[i] = rgb[i] / 7 + 0.1f;  // values of every fraction
    rgb[0] = INFINITY;
    for (const Launch& l : launches_over(n, 64)) {
      std::vector<float> element(n, -1), fast(element);
      const kernels::MatchLuminanceArgs a{l.threads, rgb.data(), element.data(), n, 1};
      kernels::MatchLuminanceArgs b = a;
      b.luminance = fast.data();
      run_both(catalogue::MatchLuminance, a, b, l);
      ASSERT_EQ(0, std::memcmp(element.data(), fast.data(), n * sizeof(float)))
          << n << " pixels, " << l.blocks << " blocks of " << l.block_size;
    }
  }
}

TEST(MatcherForms, CensusSignaturesAreTheElementForms) {
  struct Size {
    int width, height;
  };
  for (const Size s : {Size{1, 1}, Size{2, 5}, Size{6, 4}, Size{7, 3}, Size{37, 9}, Size{70, 11}}) {
    const int n = s.width * s.height;
    // Few distinct values, so that neighbours equal to the centre are common; one not-a-number.
    std::vector<float> luminance = test::seeded_samples(n, n);
    for (float& v : luminance) v = std::floor(v / 64);
    luminance[n / 2] = NAN;
    for (const Launch& l : launches_over(n, 16)) {
      std::vector<uint64_t> element(n, 7), fast(n, 7);
      const kernels::CensusTransformArgs a{l.threads, luminance.data(), element.data(), s.width, s.height};
      kernels::CensusTransformArgs b = a;
      b.census = fast.data();
      run_both(catalogue::CensusTransform, a, b, l);
      ASSERT_EQ(element, fast) << s.width << " × " << s.height << ", " << l.blocks << " blocks";
    }
  }
}

struct CostCase {
  int width, image_rows, strip_top, strip_rows, min_disparity, disparities;
  int places_given = 0;  // places a pixel takes in the volume; 0: its disparities
  int places() const { return places_given > 0 ? places_given : disparities; }
};

class MatchCostFormTest : public testing::TestWithParam<CostCase> {};

TEST_P(MatchCostFormTest, WritesTheElementFormsCosts) {
  const CostCase c = GetParam();
  const CensusPair census = census_pair(c.width, c.image_rows, 3, 0, c.width);
  const int n = c.width * c.strip_rows;
  for (const Launch& l : launches_over(n, 16)) {
    std::vector<uint8_t> element(static_cast<std::size_t>(n) * c.places(), 0xab), fast(element);
    const kernels::MatchCostArgs a{l.threads,     census.first.data(), census.second.data(), element.data(),
                                   c.width,       c.strip_top,         c.strip_rows,         c.min_disparity,
                                   c.disparities, c.places()};
    kernels::MatchCostArgs b = a;
    b.cost = fast.data();
    run_both(catalogue::MatchCost, a, b, l);
    ASSERT_EQ(element, fast) << l.blocks << " blocks of " << l.block_size;
  }
}

INSTANTIATE_TEST_SUITE_P(Strips, MatchCostFormTest,
                         testing::Values(CostCase{37, 9, 2, 5, -13, 29},      // past both edges
                                         CostCase{5, 3, 0, 3, -9, 21},        // wider than the image
                                         CostCase{64, 4, 1, 3, 0, 1},         // one disparity
                                         CostCase{19, 7, 4, 3, 20, 5},        // every candidate beyond it
                                         CostCase{37, 9, 2, 5, -13, 29, 32},  // places beyond the disparities
                                         CostCase{23, 4, 0, 4, -40, 91, 96}));

struct PathCase {
  int width, strip_rows, core_begin, core_rows, disparities, p1, p2;
  int places_given = 0;  // places a pixel takes in the volumes; 0: its disparities
  int places() const { return places_given > 0 ? places_given : disparities; }
};

// The first `values` of every pixel's `places`: what a volume holds beyond them is no kernel's result.
template <class T>
std::vector<T> pixel_values(const std::vector<T>& volume, int values, int places) {
  std::vector<T> out;
  for (std::size_t p = 0; p < volume.size(); p += places)
    out.insert(out.end(), &volume[p], &volume[p] + values);
  return out;
}

class PathAggregationFormTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathAggregationFormTest, SumsTheElementFormsPathCosts) {
  const PathCase c = GetParam();
  const std::size_t volume = static_cast<std::size_t>(c.strip_rows) * c.width * c.places();
  std::vector<uint8_t> cost = seeded_integers<uint8_t>(volume, c.width, 0, kernels::kCensusBits);
  for (std::size_t i = 0; i < cost.size(); i += 97) cost[i] = 255;  // any byte a cost volume can hold
  const std::vector<uint16_t> start =
      seeded_integers<uint16_t>(static_cast<std::size_t>(c.core_rows) * c.width * c.places(), 5, 0, 65535);
  const std::size_t scratch =
      static_cast<std::size_t>(std::max(c.width, c.core_rows)) * 2 * (c.disparities + 2);
  struct Direction {
    const device::Kernel<kernels::PathAggregationArgs>& kernel;
    int elements;
  };
  for (const Direction& d :
       {Direction{catalogue::AggregateRows, c.core_rows}, Direction{catalogue::AggregateColumns, c.width}}) {
    for (const Launch& l : launches_over(d.elements, 4)) {
      std::vector<uint16_t> element = start, fast = start;
      std::vector<uint16_t> scratch_element(scratch, 1), scratch_fast(scratch, 2);
      const kernels::PathAggregationArgs a{
          l.threads,     cost.data(),  element.data(), scratch_element.data(),
          c.width,       c.strip_rows, c.core_begin,   c.core_rows,
          c.disparities, c.places(),   c.p1,           c.p2};
      kernels::PathAggregationArgs b = a;
      b.sum = fast.data();
      b.scratch = scratch_fast.data();
      // Elements that a launch computes twice add their paths twice: on one thread, the same twice.
      const int threads = omp_get_max_threads();
      if (l.threads != l.block_size) omp_set_num_threads(1);
      run_both(d.kernel, a, b, l);
      omp_set_num_threads(threads);
      ASSERT_EQ(pixel_values(element, c.disparities, c.places()),
                pixel_values(fast, c.disparities, c.places()))
          << d.kernel.entry.name << ", " << l.blocks << " blocks of " << l.block_size;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strips, PathAggregationFormTest,
    testing::Values(PathCase{37, 11, 3, 5, 29, 8, 96}, PathCase{17, 6, 0, 6, 1, 8, 96},
                    PathCase{33, 9, 2, 4, 91, 8, 96},
                    PathCase{21, 7, 1, 3, 13, 8, 96},  // fewer than a vector holds
                    PathCase{19, 5, 1, 3, 16, 8, 96},  // whole vectors of disparities
                    PathCase{19, 5, 1, 3, 17, 8, 96}, PathCase{19, 5, 1, 3, 31, 8, 96},
                    PathCase{19, 5, 1, 3, 48, 8, 96},  // wide vectors, the last overlapping
                    PathCase{19, 5, 1, 3, 64, 8, 96},  // whole wide vectors
                    PathCase{19, 5, 1, 3, 17, 0, 0},   // no penalties
                    PathCase{21, 7, 1, 3, 33, 300, kernels::kPathPad - 255},  // the largest jump in 16 bits
                    PathCase{21, 7, 1, 3, 32, kernels::kPathPad, kernels::kPathPad - 255},
                    PathCase{21, 7, 1, 3, 17, 65535, 96},  // beyond: the element form
                    PathCase{21, 7, 1, 3, 17, 5, 20000},   // likewise
                    // places beyond the disparities, as the matcher leaves them
                    PathCase{33, 9, 2, 4, 91, 8, 96, 96}, PathCase{19, 5, 1, 3, 33, 8, 96, 64},
                    PathCase{19, 5, 1, 3, 64, 8, 96, 64},
                    PathCase{21, 7, 1, 3, 100, 300, kernels::kPathPad - 255, 128},
                    PathCase{19, 5, 1, 3, 129, 8, 96, 160}, PathCase{19, 5, 1, 3, 29, 8, 96, 32}));

// Choices of few values, so that ties are common, on images of one row, one column, two of each and more.
TEST(MedianDisparityForm, TakesTheElementFormsMedians) {
  const int sizes[][2] = {{1, 1}, {7, 1}, {1, 6}, {2, 2}, {3, 3}, {37, 9}, {70, 11}};
  for (const auto& [width, height] : sizes) {
    const int n = width * height;
    const std::vector<int16_t> chosen = seeded_integers<int16_t>(static_cast<std::size_t>(n), n, -1, 6);
    for (const Launch& l : launches_over(n, 16)) {
      std::vector<int16_t> element(static_cast<std::size_t>(n), -7), fast(element);
      const kernels::MedianDisparityArgs a{l.threads, chosen.data(), element.data(), width, height};
      kernels::MedianDisparityArgs b = a;
      b.median_k = fast.data();
      run_both(catalogue::MedianDisparity, a, b, l);
      ASSERT_EQ(element, fast) << width << " x " << height << ", " << l.blocks << " blocks of "
                               << l.block_size << ", threads " << l.threads;
    }
  }
}

struct SelectCase {
  int width, core_rows, first_row, min_disparity, disparities, uniqueness_percent, max_distance;
  int base = 0;          // added to the small sums, so that the least can be large
  int places_given = 0;  // places a pixel takes in the sums' volume; 0: its disparities
  int places() const { return places_given > 0 ? places_given : disparities; }
};

class SelectDisparityFormTest : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectDisparityFormTest, ChoosesTheElementFormsDisparities) {
  const SelectCase c = GetParam();
  const int height = c.first_row + c.core_rows + 1;
  const CensusPair census = census_pair(c.width, height, -4, 0, c.disparities);
  // Small sums, so that equal and nearly equal costs are common, and some up to the largest a sum holds.
  std::vector<uint16_t> sums = seeded_integers<uint16_t>(
      static_cast<std::size_t>(c.core_rows) * c.width * c.places(), c.width, c.base, c.base + 12);
  const std::vector<uint16_t> large = seeded_integers<uint16_t>(sums.size(), 9, 0, 65535);
  for (std::size_t i = 0; i < sums.size(); i += 3) sums[i] = large[i];
  const std::size_t pixels = static_cast<std::size_t>(c.width) * height;
  const int n = c.width * c.core_rows;
  for (const Launch& l : launches_over(n, 16)) {
    std::vector<int16_t> first_e(pixels, -7), first_f(first_e), second_e(first_e), second_f(first_e);
    std::vector<uint8_t> ambiguous_e(pixels, 9), ambiguous_f(ambiguous_e);
    const long long first_pixel = static_cast<long long>(c.first_row) * c.width;
    const kernels::SelectDisparityArgs a{
        l.threads,      sums.data(),          census.first.data(), census.second.data(),
        first_e.data(), ambiguous_e.data(),   second_e.data(),     c.width,
        c.core_rows,    first_pixel,          c.min_disparity,     c.disparities,
        c.places(),     c.uniqueness_percent, c.max_distance};
    kernels::SelectDisparityArgs b = a;
    b.first_k = first_f.data();
    b.ambiguous = ambiguous_f.data();
    b.second_k = second_f.data();
    run_both(catalogue::SelectDisparity, a, b, l);
    ASSERT_EQ(first_e, first_f) << l.blocks << " blocks of " << l.block_size;
    ASSERT_EQ(ambiguous_e, ambiguous_f) << l.blocks << " blocks of " << l.block_size;
    ASSERT_EQ(second_e, second_f) << l.blocks << " blocks of " << l.block_size;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strips, SelectDisparityFormTest,
    testing::Values(SelectCase{37, 5, 2, -13, 29, 10, 16},
                    SelectCase{9, 3, 0, -20, 41, 10, 16},  // wider than the image
                    SelectCase{23, 4, 1, 0, 1, 10, 16},    // one disparity
                    SelectCase{23, 4, 1, -5, 11, 10, 16},  // fewer than a vector: the element form
                    SelectCase{40, 3, 1, -8, 16, 10, 16},  // whole vectors
                    SelectCase{40, 3, 1, -8, 32, 10, 16}, SelectCase{23, 4, 1, -5, 19, 0, 48},
                    SelectCase{23, 4, 1, -5, 19, 100, 0}, SelectCase{23, 4, 1, -5, 33, 50, 16},
                    // large least sums: rivals up to the largest sum when little is kept
                    SelectCase{23, 4, 1, -5, 19, 99, 16, 65000}, SelectCase{23, 4, 1, -5, 17, 1, 16, 30000},
                    SelectCase{23, 4, 1, -5, 45, 99, 16, 65000}, SelectCase{23, 4, 1, -5, 37, 1, 16, 30000},
                    SelectCase{40, 3, 1, -8, 64, 10, 16},  // whole wide vectors
                    // places beyond the disparities, as the matcher leaves them
                    SelectCase{23, 4, 1, -5, 45, 99, 16, 65000, 64},
                    SelectCase{37, 5, 2, -45, 91, 10, 16, 0, 96}, SelectCase{9, 3, 0, -20, 41, 10, 16, 0, 64},
                    SelectCase{40, 3, 1, -8, 100, 0, 48, 0, 128},
                    SelectCase{41, 2, 0, 30, 91, 10, 16, 0, 96},   // every candidate right of the pixel
                    SelectCase{41, 2, 0, -90, 70, 10, 16, 0, 96},  // every candidate left of it
                    SelectCase{20, 2, 0, 30, 45, 10, 16, 0, 64},   // every candidate beyond the image
                    SelectCase{3, 1, 0, -1, 32767, 10, 16},        // the most in lanes
                    SelectCase{23, 4, 1, -5, 19, 150, 16}));       // beyond: the element form

struct OffsetCase {
  int width, height, window, min_disparity, disparities, max_vertical, stride, dx, dy;
};

class VerticalOffsetFormTest : public testing::TestWithParam<OffsetCase> {};

TEST_P(VerticalOffsetFormTest, FindsTheElementFormsOffsets) {
  const OffsetCase c = GetParam();
  const CensusPair census = census_pair(c.width, c.height, c.dx, c.dy, c.window);
  const int across = (c.width + c.window - 1) / c.window;
  const int down = (c.height + c.window - 1) / c.window;
  int flagged = 0;
  for (const Launch& l : launches_over(across * down, 8)) {
    std::vector<int> offsets_e(across * down, 99), offsets_f(offsets_e);
    std::vector<uint8_t> flags_e(across * down, 7), flags_f(flags_e);
    const kernels::VerticalOffsetArgs a{l.threads,
                                        census.first.data(),
                                        census.second.data(),
                                        offsets_e.data(),
                                        flags_e.data(),
                                        c.width,
                                        c.height,
                                        c.window,
                                        across,
                                        down,
                                        c.min_disparity,
                                        c.disparities,
                                        c.max_vertical,
                                        c.stride};
    kernels::VerticalOffsetArgs b = a;
    b.offsets = offsets_f.data();
    b.flags = flags_f.data();
    run_both(catalogue::VerticalOffset, a, b, l);
    ASSERT_EQ(offsets_e, offsets_f) << l.blocks << " blocks of " << l.block_size;
    ASSERT_EQ(flags_e, flags_f) << l.blocks << " blocks of " << l.block_size;
    flagged += static_cast<int>(std::count(flags_e.begin(), flags_e.end(), 1));
  }
  EXPECT_EQ(flagged > 0, c.dy >= 2 || c.dy <= -2) << "the second eye is moved by " << c.dy << " rows";
}

INSTANTIATE_TEST_SUITE_P(Windows, VerticalOffsetFormTest,
                         testing::Values(OffsetCase{61, 47, 9, -7, 15, 3, 2, 2, 3},
                                         OffsetCase{50, 40, 13, -4, 9, 6, 4, -1, -2},
                                         OffsetCase{35, 29, 7, 10, 5, 2, 1, 0, 0},  // every candidate beyond
                                         OffsetCase{40, 30, 11, -60, 130, 2, 3, 4, 0}));  // more than a run

// A second eye seen 3 rows lower everywhere: every full window is flagged, and a window the right edge cuts
// only when it keeps at least half its width; narrower strips hold too few samples to decide alone.
class VerticalOffsetAtTheEdge : public testing::TestWithParam<int> {};

TEST_P(VerticalOffsetAtTheEdge, FlagsACutWindowOnlyWhenItKeepsHalfItsWidth) {
  const int window = 9, cut = GetParam(), width = 2 * window + cut, height = 3 * window, across = 3, down = 3;
  const CensusPair census = census_pair(width, height, 0, 3, 11);
  std::vector<int> offsets_e(across * down, 99), offsets_f(offsets_e);
  std::vector<uint8_t> flags_e(across * down, 7), flags_f(flags_e);
  const kernels::VerticalOffsetArgs a{across * down,
                                      census.first.data(),
                                      census.second.data(),
                                      offsets_e.data(),
                                      flags_e.data(),
                                      width,
                                      height,
                                      window,
                                      across,
                                      down,
                                      -2,
                                      5,
                                      4,
                                      1};
  kernels::VerticalOffsetArgs b = a;
  b.offsets = offsets_f.data();
  b.flags = flags_f.data();
  run_both(catalogue::VerticalOffset, a, b, {1, across * down, across * down});
  for (int w = 0; w < across * down; ++w) {
    EXPECT_EQ(offsets_e[w], 3) << "window " << w;
    EXPECT_EQ(flags_e[w], w % across == across - 1 && 2 * cut < window ? 0 : 1) << "window " << w;
  }
  EXPECT_EQ(offsets_e, offsets_f);
  EXPECT_EQ(flags_e, flags_f);
}

INSTANTIATE_TEST_SUITE_P(ColumnsLeft, VerticalOffsetAtTheEdge, testing::Values(1, 3, 4, 5));

// Every field of the findings, the floats bit for bit.
void expect_same_findings(const ParallaxFindings& e, const ParallaxFindings& f, const char* what) {
  EXPECT_TRUE(test::same_floats(e.compensated, f.compensated)) << what;
  EXPECT_TRUE(test::same_floats(e.disparity, f.disparity)) << what;
  EXPECT_TRUE(e.kinds == f.kinds) << what;
  EXPECT_EQ(e.min_disparity, f.min_disparity) << what;
  EXPECT_EQ(e.median_disparity, f.median_disparity) << what;
  EXPECT_EQ(e.max_disparity, f.max_disparity) << what;
  EXPECT_EQ(e.interpolated_share, f.interpolated_share) << what;
  EXPECT_EQ(e.occluded_share, f.occluded_share) << what;
  const auto same_windows = [](const std::vector<ParallaxWindow>& p, const std::vector<ParallaxWindow>& q) {
    return p.size() == q.size() &&
           std::equal(p.begin(), p.end(), q.begin(), [](const auto& u, const auto& v) {
             return u.x == v.x && u.y == v.y && u.width == v.width && u.height == v.height &&
                    u.vertical_offset == v.vertical_offset;
           });
  };
  EXPECT_TRUE(same_windows(e.excessive, f.excessive)) << what;
  EXPECT_TRUE(same_windows(e.vertical, f.vertical)) << what;
}

// Search ranges whose disparities take their own count of places (±23), whole vectors held in registers
// where the processor has them (±45: 91 in 96 places), and more than registers hold (±70).
TEST(MatcherForms, TheMatcherFindsWhatItsElementFormsFindOnAnyNumberOfThreads) {
  // Odd sizes, three strips, a rectangle beyond the comfortable range, one eye lower in a corner.
  const test::StereoScene scene = test::make_stereo_scene(
      157, 83, {{0, 0, 0, 0, 3, 0, 21}, {20, 15, 50, 40, -14, 0, 22}, {100, 40, 40, 30, 2, 3, 23}});
  const std::vector<float> first = test::to_floats(scene.first);
  const std::vector<float> second = test::to_floats(scene.second);
  MatcherTuning strips;
  strips.strip_core_rows = 32;
  for (const int range : {23, 45, 70}) {
    SCOPED_TRACE("search ±" + std::to_string(range));
    const ParallaxSettings s{-range, range, 11.2f, 21};
    const auto matched = [&](bool element_forms) {
      test::FaultyBackend backend;
      backend.element_forms = element_forms;
      ParallaxFindings f;
      EXPECT_TRUE(match_views(backend, first.data(), second.data(), 157, 83, s, f, 64, strips));
      return f;
    };
    const ParallaxFindings element = matched(true);
    ASSERT_FALSE(element.excessive.empty()) << "the scene should flag parallax beyond the comfortable range";
    const int threads = omp_get_max_threads();
    for (int t : {1, 3}) {
      omp_set_num_threads(t);
      const ParallaxFindings fast = matched(false);
      omp_set_num_threads(threads);
      expect_same_findings(element, fast, t == 1 ? "on one thread" : "on three threads");
    }
  }
}

}  // namespace
}  // namespace quorva
