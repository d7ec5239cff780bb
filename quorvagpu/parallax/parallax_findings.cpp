#include "parallax/parallax_findings.h"

#include <algorithm>

#include "kernels/disparity_selection_kernels.h"

namespace quorva {
namespace {

static_assert(static_cast<int>(ParallaxPixel::kReliable) == kernels::kReliable &&
                  static_cast<int>(ParallaxPixel::kInterpolated) == kernels::kUnreliable &&
                  static_cast<int>(ParallaxPixel::kOccluded) == kernels::kOccluded &&
                  sizeof(ParallaxPixel) == 1,
              "the kernels' pixel kinds are copied into the findings as they are");

template <class T>
T lower_median(std::vector<T>& values) {
  auto middle = values.begin() + (values.size() - 1) / 2;
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

int median_reliable_k(const std::vector<std::int16_t>& first_k, const std::vector<std::uint8_t>& kind) {
  std::vector<std::int16_t> reliable;
  for (std::size_t i = 0; i < first_k.size(); ++i) {
    if (kind[i] == kernels::kReliable) reliable.push_back(first_k[i]);
  }
  return reliable.empty() ? 0 : lower_median(reliable);
}

void summarise_parallax(ParallaxFindings& f) {
  std::vector<float> reliable;
  std::size_t interpolated = 0;
  std::size_t occluded = 0;
  for (std::size_t i = 0; i < f.kinds.size(); ++i) {
    if (f.kinds[i] == ParallaxPixel::kReliable) reliable.push_back(f.disparity[i]);
    if (f.kinds[i] == ParallaxPixel::kInterpolated) ++interpolated;
    if (f.kinds[i] == ParallaxPixel::kOccluded) ++occluded;
  }
  const double pixels = static_cast<double>(f.kinds.size());
  f.interpolated_share = pixels > 0 ? static_cast<double>(interpolated) / pixels : 0;
  f.occluded_share = pixels > 0 ? static_cast<double>(occluded) / pixels : 0;
  f.any_reliable = !reliable.empty();
  if (!f.any_reliable) return;
  const auto [low, high] = std::minmax_element(reliable.begin(), reliable.end());
  f.min_disparity = static_cast<int>(*low);
  f.max_disparity = static_cast<int>(*high);
  f.median_disparity = static_cast<int>(lower_median(reliable));
}

std::vector<ParallaxWindow> flagged_windows(const std::vector<std::uint8_t>& flags,
                                            const std::vector<int>& vertical_offsets, int window, int width,
                                            int height) {
  const int across = (width + window - 1) / window;
  std::vector<ParallaxWindow> out;
  for (std::size_t w = 0; w < flags.size(); ++w) {
    if (!flags[w]) continue;
    ParallaxWindow r;
    r.x = static_cast<int>(w % across) * window;
    r.y = static_cast<int>(w / across) * window;
    r.width = std::min(window, width - r.x);
    r.height = std::min(window, height - r.y);
    r.vertical_offset = vertical_offsets[w];
    out.push_back(r);
  }
  return out;
}

}  // namespace quorva
