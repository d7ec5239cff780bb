/*
 * Runs the compensated mode. parallax_settings turns the comfortable angle into pixels and a
 * search range twice as wide. compensate_second_eye gives both eyes to the matcher and swaps the
 * second eye for the compensated copy only when matching succeeds. print_parallax_findings then
 * writes the settings and what the matching found into the text report.
 */
#include "parallax_compensation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "quorvagpu/visual_angle.h"
#include "stop_request.h"

namespace quorva {

ParallaxSettings parallax_settings(const JudgementConditions& parameters, int windowsize, int width) {
  const double comfort =
      parallax_pixels(parameters.parallax.comfort_degrees,
                      viewing_distance_pixels(parameters.Display_Resolution, parameters.Ratio));
  // With Display_Resolution 1000, Ratio 3 and 1°, the distance is 3000 pixels and comfort is about
  // 52.4 pixels. 2 · 52.4 gives ceil 105, unless the width is 106 or less, which caps it at width
  // − 1. A comfort of 0 still searches ±1.
  const int range = std::clamp(static_cast<int>(std::ceil(2 * comfort)), 1, std::max(1, width - 1));
  ParallaxSettings s;
  s.min_disparity = -range;
  s.max_disparity = range;
  s.comfort = static_cast<float>(comfort);
  s.window = windowsize;
  return s;
}

bool compensate_second_eye(const ColourImage& a, ColourImage& b, const ParallaxSettings& settings,
                           ParallaxFindings& findings, std::string& error, ColourImage* kept_second) {
  // The stop flag lets a stop request end the matching part way.
  const Status matched = Binocular_ParallaxCompensate_Export(a.rgb.data(), b.rgb.data(), a.width, a.height,
                                                             settings, findings, stop_flag());
  if (!matched.ok) {
    error = matched.message;
    return false;
  }
  // A copy: the QC pass reads the compensated eye from the findings.
  ColourImage compensated{a.width, a.height, findings.compensated};
  // The old eye is moved out only after matching succeeded, so on failure `b` is untouched.
  if (kept_second) *kept_second = std::move(b);
  b = std::move(compensated);
  return true;
}

void print_parallax_findings(const ParallaxFindings& f, const ParallaxSettings& s,
                             const JudgementConditions& p) {
  std::printf(
      "Parallax=compensate: comfortable within +-%f degrees (+-%.1f pixels), searched %d..%d pixels\n",
      static_cast<double>(p.parallax.comfort_degrees), static_cast<double>(s.comfort), s.min_disparity,
      s.max_disparity);
  // Without a reliable match, no range is printed.
  if (f.any_reliable) {
    const double distance = viewing_distance_pixels(p.Display_Resolution, p.Ratio);
    std::printf("Parallax found: min %d, median %d, max %d pixels (%.2f, %.2f, %.2f degrees)\n",
                f.min_disparity, f.median_disparity, f.max_disparity,
                parallax_degrees(f.min_disparity, distance), parallax_degrees(f.median_disparity, distance),
                parallax_degrees(f.max_disparity, distance));
  } else {
    std::printf("Parallax found: no reliable match\n");
  }
  // The shares are fractions of one, printed as percentages.
  std::printf("Unreliable (interpolated) %.1f%%, occluded (taken from the first eye) %.1f%%\n",
              100 * f.interpolated_share, 100 * f.occluded_share);
  const auto print_windows = [](const std::vector<ParallaxWindow>& windows) {
    for (const ParallaxWindow& w : windows) std::printf(" (%d,%d %dx%d)", w.x, w.y, w.width, w.height);
    std::printf("\n");
  };
  // Both lists print the same way; the pointer comparison picks the label.
  for (const auto* windows : {&f.excessive, &f.vertical}) {
    if (windows->empty()) continue;
    std::printf("%s in %zu windows, so the pair can NOT be fused in this mode:",
                windows == &f.excessive ? "excessive parallax" : "vertical misalignment", windows->size());
    print_windows(*windows);
  }
  // Repetitive windows are only reported: parallax_fails ignores them, so they never block fusion.
  if (!f.repetitive.empty()) {
    std::printf(
        "matching unreliable (a repetitive pattern) in %zu windows, judged neither for parallax nor for "
        "vertical offset:",
        f.repetitive.size());
    print_windows(f.repetitive);
  }
}

}  // namespace quorva
