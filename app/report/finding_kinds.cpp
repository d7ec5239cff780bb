/*
 * Holds the fixed table of finding kinds and hands out kinds for codes outside it. finding_kind
 * searches the table first, and otherwise looks up or adds an entry in a growing list that gives
 * each new code a colour and a line style by the order codes are first seen. css_colour turns a
 * kind's colour into the hex form the page uses.
 */
#include "report/finding_kinds.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

namespace quorva {
namespace {

// Made on first use: strings built at load time could throw before main.
const std::vector<FindingKind>& known_kinds() {
  // A function-local static is built once, on the first call, and C++11 makes that first build
  // thread-safe.
  static const std::vector<FindingKind> kinds = {
      {"colour", "colour differs between the eyes", "ΔE", {1.0f, 0.55f, 0.1f}, LineStyle::kSolid},
      {"contour", "contour in one eye only", "windows", {1.0f, 0.3f, 0.9f}, LineStyle::kDashed},
      {"parallax", "excessive parallax", "°", {1.0f, 0.95f, 0.25f}, LineStyle::kDashDot},
      {"vertical", "vertical misalignment", "px", {0.2f, 0.95f, 0.95f}, LineStyle::kDotted},
      {"repetitive",
       "repetitive pattern: parallax not judged",
       "windows",
       {0.85f, 0.85f, 0.85f},
       LineStyle::kDotted},
      {"colour-near-miss",
       "colour near the limit (over half of it)",
       "ΔE",
       {0.45f, 0.65f, 1.0f},
       LineStyle::kDotted},
      // The stereo QC pass's findings, by its codes.
      {"one_eye_difference",
       "one eye only (dust, flare, scratch)",
       "levels",
       {1.0f, 0.3f, 0.3f},
       LineStyle::kSolid},
      {"window_violation", "cut by the frame edge", "°", {0.55f, 1.0f, 0.35f}, LineStyle::kDashed},
      {"unreliable_matching", "matching unreliable here", "", {0.85f, 0.85f, 0.85f}, LineStyle::kDotted},
      {"excessive_parallax",
       "parallax beyond the comfortable range",
       "°",
       {1.0f, 0.8f, 0.5f},
       LineStyle::kDashDot},
      {"swapped_eyes", "eyes swapped", "", {1.0f, 0.6f, 0.85f}, LineStyle::kDashDot},
      {"vertical_misalignment", "vertical misalignment", "°", {0.2f, 0.95f, 0.95f}, LineStyle::kDotted},
      {"rotation", "second eye rotated", "°", {0.75f, 0.6f, 1.0f}, LineStyle::kSolid},
      {"scale_mismatch", "sizes differ", "%", {1.0f, 0.8f, 0.6f}, LineStyle::kSolid},
      {"colour_mismatch", "colour grade differs", "%", {1.0f, 0.55f, 0.1f}, LineStyle::kSolid},
      {"brightness_mismatch", "brightness differs", "%", {1.0f, 0.95f, 0.6f}, LineStyle::kSolid},
      {"sharpness_mismatch", "one eye softer", "%", {0.5f, 1.0f, 0.3f}, LineStyle::kSolid},
      {"eyes_out_of_step", "eyes out of step in time", "frames", {0.9f, 0.9f, 0.9f}, LineStyle::kSolid},
  };
  return kinds;
}

// Apart from the known kinds' colours and from each other.
const std::array<float, 3> kOtherColours[] = {{0.5f, 1.0f, 0.3f}, {1.0f, 0.45f, 0.45f}, {0.75f, 0.6f, 1.0f},
                                              {1.0f, 0.8f, 0.6f}, {0.3f, 0.8f, 0.6f},   {0.9f, 0.9f, 0.9f}};
// Four styles, combined with the six colours so that a colour used again comes with another style.
const LineStyle kOtherStyles[] = {LineStyle::kSolid, LineStyle::kDashed, LineStyle::kDotted,
                                  LineStyle::kDashDot};

}  // namespace

const FindingKind& finding_kind(const std::string& code) {
  // The table is never changed after it is built, so this search takes no lock.
  for (const FindingKind& kind : known_kinds()) {
    if (kind.code == code) return kind;
  }
  // A deque keeps the references it handed out valid as it grows.
  static std::mutex mutex;
  static std::deque<FindingKind> others;
  // The lock covers both the search and the append, so two threads asking for the same new code
  // get one entry.
  const std::lock_guard<std::mutex> lock(mutex);
  for (const FindingKind& kind : others) {
    if (kind.code == code) return kind;
  }
  const std::size_t n = others.size();
  const std::size_t colours = sizeof kOtherColours / sizeof kOtherColours[0];
  const std::size_t styles = sizeof kOtherStyles / sizeof kOtherStyles[0];
  // The n-th new code takes colour n mod 6 and style (n/6 + n) mod 4: n = 0 gets colour 0 with
  // solid lines, and n = 6 gets colour 0 again but dash-dot, since (1 + 6) mod 4 = 3. Its code
  // doubles as its name, with no unit.
  others.push_back({code, code, "", kOtherColours[n % colours], kOtherStyles[(n / colours + n) % styles]});
  return others.back();
}

std::string css_colour(const std::array<float, 3>& rgb) {
  // Eight bytes hold "#rrggbb" and its terminator.
  char text[8];
  const auto byte = [](float v) {
    // Each channel is clamped to 0–1 and rounded on the 0–255 scale: 0.55 gives 140.25, then 140,
    // written "8c".
    return static_cast<int>(std::lround(std::fmax(0.0f, std::fmin(1.0f, v)) * 255));
  };
  std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(rgb[0]), byte(rgb[1]), byte(rgb[2]));
  return text;
}

}  // namespace quorva
