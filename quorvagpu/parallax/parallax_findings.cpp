#include "parallax/parallax_findings.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "kernels/disparity_selection_kernels.h"

namespace quorva {
namespace {

static_assert(static_cast<int>(ParallaxPixel::kReliable) == kernels::kReliable &&
                  static_cast<int>(ParallaxPixel::kInterpolated) == kernels::kUnreliable &&
                  static_cast<int>(ParallaxPixel::kOccluded) == kernels::kOccluded &&
                  sizeof(ParallaxPixel) == 1,
              "the kernels' pixel kinds are copied into the findings as they are");

// How many of each 16-bit integer, for the lower median (the lower middle of an even count) and the range of
// a picture's worth of values in one pass each: sorting them took longer than the rest of the findings.
class Tally {
 public:
  void add(int value) {
    if (value < INT16_MIN || value > INT16_MAX) return;  // none, from the kernels: no place to count it
    ++counts_[static_cast<std::size_t>(value - INT16_MIN)];
    ++total_;
  }
  std::size_t total() const { return total_; }
  int lower_median() const { return at((total_ - 1) / 2); }
  int least() const { return at(0); }
  int most() const { return at(total_ - 1); }

 private:
  // The value the n-th of the sorted values has, n < total().
  int at(std::size_t n) const {
    std::size_t seen = 0;
    for (std::size_t v = 0; v < counts_.size(); ++v) {
      seen += counts_[v];
      if (seen > n) return static_cast<int>(v) + INT16_MIN;
    }
    return INT16_MAX;
  }
  std::vector<std::size_t> counts_ = std::vector<std::size_t>(std::size_t{1} << 16, 0);
  std::size_t total_ = 0;
};

}  // namespace

int median_reliable_k(const std::vector<std::int16_t>& first_k, const std::vector<std::uint8_t>& kind) {
  Tally reliable;
  for (std::size_t i = 0; i < first_k.size(); ++i) {
    if (kind[i] == kernels::kReliable) reliable.add(first_k[i]);
  }
  return reliable.total() == 0 ? 0 : reliable.lower_median();
}

// A reliable pixel's disparity is its whole-pixel offset, an integer of 16 bits (the kernels' filling).
void summarise_parallax(ParallaxFindings& f) {
  Tally reliable;
  std::size_t interpolated = 0;
  std::size_t occluded = 0;
  for (std::size_t i = 0; i < f.kinds.size(); ++i) {
    // A value that is no 16-bit integer (none is) is left out rather than cast out of range.
    const float d = f.disparity[i];
    if (f.kinds[i] == ParallaxPixel::kReliable && d >= INT16_MIN && d <= INT16_MAX)
      reliable.add(static_cast<int>(d));
    if (f.kinds[i] == ParallaxPixel::kInterpolated) ++interpolated;
    if (f.kinds[i] == ParallaxPixel::kOccluded) ++occluded;
  }
  const double pixels = static_cast<double>(f.kinds.size());
  f.interpolated_share = pixels > 0 ? static_cast<double>(interpolated) / pixels : 0;
  f.occluded_share = pixels > 0 ? static_cast<double>(occluded) / pixels : 0;
  f.any_reliable = reliable.total() > 0;
  if (!f.any_reliable) return;
  f.min_disparity = reliable.least();
  f.max_disparity = reliable.most();
  f.median_disparity = reliable.lower_median();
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
