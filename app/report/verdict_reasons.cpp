/*
 * Builds the one-line reason for a verdict. verdict_reason asks deciding_code which check decided
 * and hands the findings to one builder. The builders report the contour check's worst level at
 * the deciding offset, the excessive window whose median reliable parallax is farthest from zero,
 * the largest vertical offset, or otherwise the colour check's largest window mean. Each reason
 * starts with the flagged count and adds the worst window's figures and place. Colour and contour
 * windows are converted to the user's frame, while parallax windows are placed as given.
 */
#include "report/verdict_reasons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "report/colour_regions.h"
#include "report/user_frame.h"
#include "report/verdict_summary.h"

namespace quorva {
namespace {

// A window's place and size in the user's first image.
std::string place(const PixelRect& r) {
  char text[96];
  // 96 bytes hold the longest text four ints can produce.
  std::snprintf(text, sizeof text, "at x %d y %d (window %d x %d)", r.x, r.y, r.width, r.height);
  return text;
}

std::string windows(long n) { return counted(n, "window", "windows"); }

// The colour check's largest window mean, as the JSON report gives it: the worst window when the check
// flagged any, else the nearest to being flagged.
std::string colour_reason(const Findings& f) {
  const LumColorFindings& c = f.lumcolor;
  const std::string flagged = "the colour check flagged " + windows(c.count);
  const LargestDifference largest = largest_difference(c);
  // A negative x means there is no largest window; the reason is then the flagged count alone, or
  // empty when nothing was flagged.
  if (largest.x < 0) return c.count > 0 ? flagged : "";
  const int side = f.geometry.windowsize;
  char value[96];
  std::snprintf(value, sizeof value, "colour difference %.1f against %.0f ",
                static_cast<double>(largest.mean_difference), static_cast<double>(c.threshold));
  // With windows flagged, the largest mean is "the worst"; with none flagged, it is "the nearest".
  return (c.count > 0 ? flagged + "; the worst: " : std::string("no check flagged a window; the nearest: ")) +
         value + place(in_user_frame({largest.x, largest.y, side, side}, f.geometry.transposed));
}

// The contour check's window at the offset that decided whose level shows most pairs of contour pixels of
// one eye alone beyond the matched ones.
std::string contour_reason(const Findings& f) {
  const ContourFindings& c = f.contour;
  int decided = 0;
  while (decided < static_cast<int>(c.offsets.size()) && c.offsets[decided].count == 0) ++decided;
  std::string reason = "the contour check flagged " + windows(c.count);
  if (decided < static_cast<int>(c.offsets.size())) {
    char offset[64];
    std::snprintf(offset, sizeof offset, " at sampling offset %d, %d", c.offsets[decided].ox,
                  c.offsets[decided].oy);
    reason += offset;
  }
  const FlaggedWindow* worst = nullptr;
  const LevelReason* worst_level = nullptr;
  for (const FlaggedWindow& w : c.windows) {
    if (w.offset != decided) continue;
    for (const LevelReason& level : w.levels) {
      // Levels of every window at that offset are ranked by unmatched visible pairs minus matched
      // pairs, and ties keep the first found. For example, 30 against 12 (18) beats 25 against 10
      // (15).
      if (worst_level == nullptr || level.unmatched_visible_pairs - level.matched_pairs >
                                        worst_level->unmatched_visible_pairs - worst_level->matched_pairs) {
        worst = &w;
        worst_level = &level;
      }
    }
  }
  if (worst == nullptr) return reason;
  const int side = f.geometry.windowsize;
  char value[160];
  std::snprintf(value, sizeof value,
                "; the worst: %d pairs of contour pixels one eye alone shows against %d matched (level %d) ",
                worst_level->unmatched_visible_pairs, worst_level->matched_pairs, worst_level->level);
  return reason + value + place(in_user_frame({worst->left, worst->top, side, side}, f.geometry.transposed));
}

// The excessive window whose reliable pixels' median parallax lies farthest from the screen.
std::string parallax_reason(const ParallaxReport& report) {
  const ParallaxFindings& m = report.findings;
  std::string reason =
      "the matching found excessive parallax in " + windows(static_cast<long>(m.excessive.size()));
  const ParallaxWindow* worst = nullptr;
  float worst_median = 0;
  std::vector<float> reliable;
  for (const ParallaxWindow& w : m.excessive) {
    reliable.clear();
    for (int y = w.y; y < w.y + w.height; ++y) {
      for (int x = w.x; x < w.x + w.width; ++x) {
        // Pixels are indexed by the findings' width, so every window must lie inside the findings'
        // size.
        const std::size_t i = static_cast<std::size_t>(y) * m.width + x;
        if (m.kinds[i] == ParallaxPixel::kReliable) reliable.push_back(m.disparity[i]);
      }
    }
    // A window without a reliable pixel cannot be ranked and is skipped; if all are skipped, only
    // the count is given.
    if (reliable.empty()) continue;
    // Index (n − 1) / 2 takes the lower middle of an even count, such as index 1 of 4 values.
    auto middle = reliable.begin() + static_cast<std::ptrdiff_t>((reliable.size() - 1) / 2);
    std::nth_element(reliable.begin(), middle, reliable.end());
    // Medians are compared by magnitude, so a near window at −30 beats a far one at +25, and ties
    // keep the earlier window.
    if (worst == nullptr || std::fabs(*middle) > std::fabs(worst_median)) {
      worst = &w;
      worst_median = *middle;
    }
  }
  if (worst == nullptr) return reason;
  char value[128];
  std::snprintf(value, sizeof value, "; the worst: median parallax %.1f px against +-%.1f ",
                static_cast<double>(worst_median), static_cast<double>(report.settings.comfort));
  // Unlike the colour and contour windows, parallax windows are placed without in_user_frame.
  return reason + value + place({worst->x, worst->y, worst->width, worst->height});
}

// The window the second eye shows farthest up or down.
std::string vertical_reason(const ParallaxFindings& m) {
  // Needs at least one vertical window, as the element found is dereferenced; verdict_reason calls
  // this only when "vertical" decided.
  const auto worst = std::max_element(m.vertical.begin(), m.vertical.end(), [](const auto& a, const auto& b) {
    return std::abs(a.vertical_offset) < std::abs(b.vertical_offset);
  });
  char value[96];
  std::snprintf(value, sizeof value, "; the worst: the second eye shows it %d px %s (flagged from 2) ",
                std::abs(worst->vertical_offset), worst->vertical_offset > 0 ? "lower" : "higher");
  return "the matching found vertical misalignment in " + windows(static_cast<long>(m.vertical.size())) +
         value + place({worst->x, worst->y, worst->width, worst->height});
}

}  // namespace

std::string verdict_reason(const Findings& findings, const ParallaxReport* parallax) {
  // The parallax and vertical builders dereference `parallax`, so they rely on deciding_code
  // giving those codes only when a report was passed.
  const std::string code = deciding_code(findings, parallax != nullptr ? &parallax->findings : nullptr);
  if (code == "contour") return contour_reason(findings);
  if (code == "parallax") return parallax_reason(*parallax);
  if (code == "vertical") return vertical_reason(parallax->findings);
  // Any other code, an empty one included, falls back to the colour reason.
  return colour_reason(findings);
}

}  // namespace quorva
