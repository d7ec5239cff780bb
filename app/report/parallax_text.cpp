/*
 * Prints the compensated mode's lines of the text report. These are the comfort and search
 * settings, then the reliable disparity range with its degrees at the viewing distance, then the
 * interpolated and occluded percentages, then one line for each non-empty window list. Excessive
 * and vertical windows are printed as blocking fusion, while repetitive windows get their own line
 * as judged for neither.
 */
#include "report/parallax_text.h"

#include <cstdio>
#include <vector>

#include "quorvagpu/visual_angle.h"

namespace quorva {

void print_parallax_findings(const ParallaxReport& report) {
  const ParallaxFindings& f = report.findings;
  const ParallaxSettings& s = report.settings;
  // The comfort in degrees is printed with plain %f, six decimals, while the pixel comfort uses
  // one.
  std::printf(
      "Parallax=compensate: comfortable within +-%f degrees (+-%.1f pixels), searched %d..%d pixels\n",
      static_cast<double>(report.comfort_degrees), static_cast<double>(s.comfort), s.min_disparity,
      s.max_disparity);
  // Without a reliable pixel no min, median or max is printed, just as the JSON gives null.
  if (f.any_reliable) {
    const double distance = report.viewing_distance_pixels;
    std::printf("Parallax found: min %d, median %d, max %d pixels (%.2f, %.2f, %.2f degrees)\n",
                f.min_disparity, f.median_disparity, f.max_disparity,
                parallax_degrees(f.min_disparity, distance), parallax_degrees(f.median_disparity, distance),
                parallax_degrees(f.max_disparity, distance));
  } else {
    std::printf("Parallax found: no reliable match\n");
  }
  // The shares are fractions, scaled by 100 for the percentages.
  std::printf("Unreliable (interpolated) %.1f%%, occluded (taken from the first eye) %.1f%%\n",
              100 * f.interpolated_share, 100 * f.occluded_share);
  const auto print_windows = [](const std::vector<ParallaxWindow>& windows) {
    // Each window prints as " (x,y WxH)"; the vertical offset is not shown in the text report.
    for (const ParallaxWindow& w : windows) std::printf(" (%d,%d %dx%d)", w.x, w.y, w.width, w.height);
    std::printf("\n");
  };
  // The two lists are told apart by address: the label comes from comparing the pointer with
  // &f.excessive.
  for (const auto* windows : {&f.excessive, &f.vertical}) {
    if (windows->empty()) continue;
    std::printf("%s in %zu windows, so the pair can NOT be fused in this mode:",
                windows == &f.excessive ? "excessive parallax" : "vertical misalignment", windows->size());
    print_windows(*windows);
  }
  if (!f.repetitive.empty()) {
    std::printf(
        "matching unreliable (a repetitive pattern) in %zu windows, judged neither for parallax nor for "
        "vertical offset:",
        f.repetitive.size());
    print_windows(f.repetitive);
  }
}

}  // namespace quorva
