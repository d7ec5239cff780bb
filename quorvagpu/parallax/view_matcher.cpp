#include "parallax/view_matcher.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <vector>

#include "checks/kernel_catalogue.h"
#include "parallax/device_buffers.h"
#include "parallax/parallax_findings.h"
#include "parallax/repetitive_windows.h"
#include "parallax/vertical_beyond_search.h"

namespace quorva {
namespace {

using std::int16_t;
using std::uint16_t;
using std::uint64_t;
using std::uint8_t;

struct MatchBuffers {
  float* rgb[2] = {};
  float* luminance = nullptr;
  uint64_t* census[2] = {};
  uint8_t* cost = nullptr;
  uint16_t* sum = nullptr;
  uint16_t* scratch = nullptr;
  int16_t* chosen_k = nullptr;
  int16_t* first_k = nullptr;
  uint8_t* ambiguous = nullptr;
  int16_t* second_k = nullptr;
  uint8_t* kind = nullptr;
  int16_t* offset = nullptr;
  float* disparity = nullptr;
  float* compensated = nullptr;
  uint8_t* excessive = nullptr;
  uint8_t* vertical = nullptr;
  int* vertical_offsets = nullptr;
};

// Places a pixel takes in the cost and sum volumes: its disparities, rounded up to whole vectors of 32 where
// the host's forms can then hold its paths in registers (at most four vectors) and that adds at most an
// eighth, so that they find every pixel's values aligned and a whole last vector. More places bring no time
// back for their memory: 65 disparities in 96 places matched 1920 × 1080 as fast as in 65, with 25 MiB more.
int volume_places(int D) {
  const int whole = (D + 31) / 32 * 32;
  return D >= 32 && D <= 4 * 32 && whole - D <= D / 8 ? whole : D;
}

// Elements of each of the matcher's buffers, from the image size and the search range.
struct MatchSizes {
  std::size_t pixels = 0;
  std::size_t cost = 0;     // a strip's costs
  std::size_t sum = 0;      // a strip core's path sums
  std::size_t scratch = 0;  // the paths' working values
  std::size_t windows = 0;
  std::size_t core_rows = 0;
};

MatchSizes match_sizes(int width, int height, int D, int window, const MatcherTuning& tuning) {
  const int strip_rows_max = std::min(height, tuning.strip_core_rows + 2 * tuning.strip_overlap);
  const int core_rows_max = std::min(height, tuning.strip_core_rows);
  const std::size_t across = (static_cast<std::size_t>(width) + window - 1) / window;
  const std::size_t down = (static_cast<std::size_t>(height) + window - 1) / window;
  MatchSizes n;
  n.pixels = static_cast<std::size_t>(width) * height;
  n.cost = static_cast<std::size_t>(strip_rows_max) * width * volume_places(D);
  n.sum = static_cast<std::size_t>(core_rows_max) * width * volume_places(D);
  n.scratch = static_cast<std::size_t>(std::max(width, core_rows_max)) * 2 * (D + 2);
  n.windows = across * down;
  n.core_rows = static_cast<std::size_t>(core_rows_max);
  return n;
}

bool settings_usable(int width, int height, const ParallaxSettings& s) {
  const long long disparities = static_cast<long long>(s.max_disparity) - s.min_disparity + 1;
  return width > 0 && height > 0 && s.window > 0 && disparities >= 1 && disparities <= INT16_MAX;
}

// Semi-global matching strip by strip; fills chosen_k, ambiguous and second_k for every pixel. False when
// the device failed a launch.
bool match_strips(device::Backend& backend, const MatchBuffers& b, int width, int height, int min_disparity,
                  int D, const MatcherTuning& tuning, int T) {
  bool ok = true;
  const int places = volume_places(D);
  for (int core_top = 0; core_top < height; core_top += tuning.strip_core_rows) {
    const int core_rows = std::min(tuning.strip_core_rows, height - core_top);
    const int strip_top = std::max(0, core_top - tuning.strip_overlap);
    const int strip_bottom = std::min(height, core_top + core_rows + tuning.strip_overlap);
    const int strip_rows = strip_bottom - strip_top;
    const long long strip_pixels = static_cast<long long>(strip_rows) * width;
    ok &= device::launch(
        backend, catalogue::MatchCost, device::blocks_for(strip_pixels, T), T,
        {T, b.census[0], b.census[1], b.cost, width, strip_top, strip_rows, min_disparity, D, places});
    const kernels::PathAggregationArgs paths{
        T,         b.cost, b.sum,  b.scratch, width,    strip_rows, core_top - strip_top,
        core_rows, D,      places, tuning.p1, tuning.p2};
    ok &= device::launch(backend, catalogue::AggregateRows, device::blocks_for(core_rows, T), T, paths);
    ok &= device::launch(backend, catalogue::AggregateColumns, device::blocks_for(width, T), T, paths);
    ok &= device::launch(backend, catalogue::SelectDisparity,
                         device::blocks_for(static_cast<long long>(core_rows) * width, T), T,
                         {T, b.sum, b.census[0], b.census[1], b.chosen_k, b.ambiguous, b.second_k, width,
                          core_rows, static_cast<long long>(core_top) * width, min_disparity, D, places,
                          tuning.uniqueness_percent, tuning.max_distance});
  }
  return ok;
}

}  // namespace

bool match_views(device::Backend& backend, const float* image0, const float* image1, int width, int height,
                 const ParallaxSettings& settings, ParallaxFindings& findings, int T,
                 const MatcherTuning& tuning) {
  if (!settings_usable(width, height, settings)) return false;
  const int D = settings.max_disparity - settings.min_disparity + 1;
  const int dmin = settings.min_disparity;
  const MatchSizes n = match_sizes(width, height, D, settings.window, tuning);
  const std::size_t pixels = n.pixels;
  const std::size_t windows = n.windows;
  const int across = (width + settings.window - 1) / settings.window;
  const int down = (height + settings.window - 1) / settings.window;

  // The point search's host part needs only the images: it runs beside the device's work, on a thread of its
  // own where one can be had (in this one at get() otherwise). A matching that fails waits for it to end.
  std::future<qc::PointSearch> search = std::async([&] {
    return qc::prepare_point_search(qc::luminance_plane(image0, width, height),
                                    qc::luminance_plane(image1, width, height), width, height);
  });
  DeviceBuffers memory(backend);
  MatchBuffers b;
  for (int g = 0; g < 2; ++g) {
    b.rgb[g] = memory.take<float>(pixels * 3);
    b.census[g] = memory.take<uint64_t>(pixels);
  }
  b.luminance = memory.take<float>(pixels);
  b.cost = memory.take<uint8_t>(n.cost);
  b.sum = memory.take<uint16_t>(n.sum);
  b.scratch = memory.take<uint16_t>(n.scratch);
  b.chosen_k = memory.take<int16_t>(pixels);
  b.first_k = memory.take<int16_t>(pixels);
  b.ambiguous = memory.take<uint8_t>(pixels);
  b.second_k = memory.take<int16_t>(pixels);
  b.kind = memory.take<uint8_t>(pixels);
  b.offset = memory.take<int16_t>(pixels);
  b.disparity = memory.take<float>(pixels);
  b.compensated = memory.take<float>(pixels * 3);
  b.excessive = memory.take<uint8_t>(windows);
  b.vertical = memory.take<uint8_t>(windows);
  b.vertical_offsets = memory.take<int>(windows);
  if (memory.failed()) return false;
  const float* images[2] = {image0, image1};
  for (int g = 0; g < 2; ++g) {
    if (!backend.memcpy_to_device(b.rgb[g], images[g], pixels * 3 * sizeof(float))) return false;
  }

  const int pixel_blocks = device::blocks_for(static_cast<long long>(pixels), T);
  bool ok = true;
  for (int g = 0; g < 2; ++g) {
    ok &= device::launch(backend, catalogue::MatchLuminance, pixel_blocks, T,
                         {T, b.rgb[g], b.luminance, width, height});
    ok &= device::launch(backend, catalogue::CensusTransform, pixel_blocks, T,
                         {T, b.luminance, b.census[g], width, height});
  }
  ok &= match_strips(backend, b, width, height, dmin, D, tuning, T);
  ok &= device::launch(backend, catalogue::MedianDisparity, pixel_blocks, T,
                       {T, b.chosen_k, b.first_k, width, height});
  ok &= device::launch(backend, catalogue::CheckConsistency, pixel_blocks, T,
                       {T, b.first_k, b.ambiguous, b.second_k, b.kind, width, height, dmin});

  std::vector<int16_t> first_k(pixels);
  std::vector<uint8_t> kind(pixels);
  if (!ok || !backend.memcpy_to_host(first_k.data(), b.first_k, pixels * sizeof(int16_t)) ||
      !backend.memcpy_to_host(kind.data(), b.kind, pixels)) {
    return false;
  }
  const int fallback = dmin + median_reliable_k(first_k, kind);
  ok &= device::launch(
      backend, catalogue::FillParallax, device::blocks_for(height, T), T,
      {T, b.first_k, b.second_k, b.kind, b.offset, b.disparity, width, height, dmin, fallback});
  ok &= device::launch(backend, catalogue::CompensateSecondEye, pixel_blocks, T,
                       {T, b.rgb[0], b.rgb[1], b.offset, b.kind, b.compensated, width, height});
  const int window_blocks = device::blocks_for(static_cast<long long>(windows), T);
  ok &= device::launch(backend, catalogue::VerticalOffset, window_blocks, T,
                       {T, b.census[0], b.census[1], b.vertical_offsets, b.vertical, width, height,
                        settings.window, across, down, dmin, D, tuning.max_vertical, tuning.vertical_stride});
  std::vector<uint8_t> vertical(windows);
  std::vector<int> vertical_offsets(windows);
  std::vector<qc::PointMatch> points;
  if (!ok || !backend.memcpy_to_host(vertical.data(), b.vertical, windows) ||
      !backend.memcpy_to_host(vertical_offsets.data(), b.vertical_offsets, windows * sizeof(int)) ||
      !qc::match_prepared_points(backend, search.get(), dmin, settings.max_disparity,
                                 qc::vertical_search(width, height), T, points)) {
    return false;
  }
  // A window's own findings mean nothing where the matching cannot tell a pattern's periods apart; the
  // geometry fitted over the whole picture still flags what it moves.
  const std::vector<uint8_t> repetitive = repetitive_windows(points, width, height, settings.window);
  for (std::size_t w = 0; w < windows; ++w) vertical[w] = repetitive[w] ? 0 : vertical[w];
  flag_vertical_beyond_search(points, width, height, settings.window, vertical, vertical_offsets);
  if (!backend.memcpy_to_device(b.vertical, vertical.data(), windows) ||
      !backend.memcpy_to_device(b.vertical_offsets, vertical_offsets.data(), windows * sizeof(int))) {
    return false;
  }
  ok &= device::launch(backend, catalogue::ExcessiveParallax, window_blocks, T,
                       {T, b.first_k, b.kind, b.vertical, b.excessive, width, height, settings.window, across,
                        down, dmin, settings.comfort});

  findings = ParallaxFindings{};
  findings.width = width;
  findings.height = height;
  findings.compensated.resize(pixels * 3);
  findings.disparity.resize(pixels);
  findings.kinds.resize(pixels);
  std::vector<uint8_t> excessive(windows);
  if (!ok ||
      !backend.memcpy_to_host(findings.compensated.data(), b.compensated, pixels * 3 * sizeof(float)) ||
      !backend.memcpy_to_host(findings.disparity.data(), b.disparity, pixels * sizeof(float)) ||
      !backend.memcpy_to_host(findings.kinds.data(), b.kind, pixels) ||
      !backend.memcpy_to_host(excessive.data(), b.excessive, windows)) {
    return false;
  }
  for (std::size_t w = 0; w < windows; ++w) excessive[w] = repetitive[w] ? 0 : excessive[w];
  summarise_parallax(findings);
  findings.excessive = flagged_windows(excessive, vertical_offsets, settings.window, width, height);
  findings.repetitive =
      flagged_windows(repetitive, std::vector<int>(windows, 0), settings.window, width, height);
  findings.vertical = flagged_windows(vertical, vertical_offsets, settings.window, width, height);
  return true;
}

std::uint64_t match_views_bytes(int width, int height, const ParallaxSettings& settings,
                                const MatcherTuning& tuning) {
  if (!settings_usable(width, height, settings)) return 0;
  const MatchSizes n = match_sizes(width, height, settings.max_disparity - settings.min_disparity + 1,
                                   settings.window, tuning);
  // On the device: both eyes, their census signatures, the luminance, the per-pixel choices, kinds and
  // offsets, the disparity and the compensated eye. On the host: the findings (compensated eye, disparity,
  // kinds), the copies of the choices and kinds, and the disparity choice's per-strip working values.
  const std::uint64_t device_per_pixel = 2 * 3 * sizeof(float) + 2 * sizeof(uint64_t) + sizeof(float) +
                                         3 * sizeof(int16_t) + 2 * sizeof(uint8_t) + sizeof(int16_t) +
                                         sizeof(float) + 3 * sizeof(float);
  const std::uint64_t host_per_pixel =
      3 * sizeof(float) + sizeof(float) + 2 * sizeof(uint8_t) + sizeof(int16_t);
  return (device_per_pixel + host_per_pixel) * n.pixels + n.cost * sizeof(uint8_t) +
         n.sum * sizeof(uint16_t) + n.scratch * sizeof(uint16_t) +
         n.windows * (2 * sizeof(uint8_t) + sizeof(int)) * 2 +
         n.core_rows * static_cast<std::size_t>(width) * (sizeof(int) + sizeof(int16_t));
}

}  // namespace quorva
