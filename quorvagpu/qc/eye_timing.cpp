#include "quorvagpu/eye_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace quorva {
namespace {

constexpr int kSmallWidth = 64;  // of the grey copies: parallax of a few pixels shrinks below one
// An offset is taken when it explains the motion clearly better than none does, and only where the motion
// changes: by more than this mean grey difference (0–255) between the stillest and the busiest frame of the
// window. A steady pan looks alike at every offset (and like parallax), so it tells nothing.
constexpr double kClearlyBetter = 0.5;
constexpr double kLeastChange = 1.0;

// The image's luminance averaged over boxes, kSmallWidth across (fewer for a narrower image).
std::vector<float> small_grey(const float* rgb, int width, int height, int& across, int& down) {
  across = std::max(1, std::min(kSmallWidth, width));
  down = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * across / width)));
  std::vector<double> sums(static_cast<std::size_t>(across) * down, 0.0);
  std::vector<int> counts(sums.size(), 0);
  for (int y = 0; y < height; ++y) {
    const int by = std::min(down - 1, y * down / height);
    for (int x = 0; x < width; ++x) {
      const float* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
      const std::size_t b = static_cast<std::size_t>(by) * across + std::min(across - 1, x * across / width);
      sums[b] += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      ++counts[b];
    }
  }
  std::vector<float> grey(sums.size());
  for (std::size_t i = 0; i < grey.size(); ++i)
    grey[i] = static_cast<float>(sums[i] / std::max(counts[i], 1));
  return grey;
}

double mean_difference(const std::vector<float>& a, const std::vector<float>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

}  // namespace

int EyeTiming::add(const float* first, const float* second, int width, int height) {
  int across = 0;
  int down = 0;
  Frame frame{small_grey(first, width, height, across, down),
              small_grey(second, width, height, across, down)};
  if (!frames_.empty() && frames_.back().first.size() != frame.first.size()) frames_.clear();
  frames_.push_back(std::move(frame));
  // The motion of each eye from one frame to the next, over the frames judged and the offsets each side.
  const std::size_t needed = kFramesNeeded;
  if (frames_.size() > needed) frames_.pop_front();
  if (frames_.size() < needed) return 0;
  std::vector<double> moved[2];
  for (std::size_t t = 1; t < frames_.size(); ++t) {
    moved[0].push_back(mean_difference(frames_[t].first, frames_[t - 1].first));
    moved[1].push_back(mean_difference(frames_[t].second, frames_[t - 1].second));
  }
  const auto [least, most] = std::minmax_element(moved[0].begin(), moved[0].end());
  if (*most - *least < kLeastChange) return 0;
  // How far the second eye's motion is from the first's that many frames before (or after).
  double distance[2 * kMostFrames + 1] = {};
  for (std::size_t t = kMostFrames; t + kMostFrames < moved[0].size(); ++t) {
    for (int d = -kMostFrames; d <= kMostFrames; ++d) {
      distance[kMostFrames + d] += std::fabs(moved[1][t] - moved[0][t - d]);
    }
  }
  int best = 0;
  for (int d = -kMostFrames; d <= kMostFrames; ++d) {
    if (distance[kMostFrames + d] < distance[kMostFrames + best]) best = d;
  }
  return distance[kMostFrames + best] < kClearlyBetter * distance[kMostFrames] ? best : 0;
}

void EyeTiming::restart() { frames_.clear(); }

void add_eye_timing_finding(int offset, StereoQc& qc) {
  if (offset == 0) return;
  const int frames = std::abs(offset);
  const std::string count = std::to_string(frames) + (frames == 1 ? " frame" : " frames");
  QcFinding f;
  f.code = "eyes_out_of_step";
  f.severity = QcSeverity::kFault;
  f.eye = QcEye::kSecond;
  f.value = frames;
  f.limit = 1;
  f.message = offset > 0
                  ? "the second eye shows what the first showed " + count + " earlier: it lags by " + count
                  : "the second eye shows what the first shows " + count + " later: it leads by " + count;
  f.correction = offset > 0 ? "advance the second eye by " + count + " (or delay the first)"
                            : "delay the second eye by " + count + " (or advance the first)";
  qc.findings.push_back(std::move(f));
}

}  // namespace quorva
