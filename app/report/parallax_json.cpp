/*
 * Builds the JSON object for the parallax-compensated mode from a ParallaxReport. It holds
 * constant mode labels, the comfort and search settings, the reliable disparity range with its
 * degrees at the report's viewing distance, the unmatched shares, and three window lists.
 * windows_json writes every window list in one shape, and range_json gives null when no pixel
 * matched reliably, so a missing range never reads as zeros.
 */
#include "report/parallax_json.h"

#include "quorvagpu/visual_angle.h"

namespace quorva {
namespace {

Json windows_json(const std::vector<ParallaxWindow>& windows) {
  Json list = Json::array();
  for (const ParallaxWindow& w : windows) {
    // Every list carries vertical_offset, the excessive and repetitive windows included, so the
    // three arrays share one shape.
    list.push_back({{"x", w.x},
                    {"y", w.y},
                    {"width", w.width},
                    {"height", w.height},
                    {"vertical_offset", w.vertical_offset}});
  }
  return list;
}

// The reliable pixels' range, in pixels and in degrees; null when no pixel was matched reliably.
Json range_json(const ParallaxFindings& f, double distance) {
  if (!f.any_reliable) return nullptr;
  // Disparities are whole pixels; their degrees are narrowed to float, as the shares are below, so
  // the JSON carries float precision.
  const auto degrees = [distance](int pixels) {
    return static_cast<float>(parallax_degrees(pixels, distance));
  };
  return {{"pixels", {{"min", f.min_disparity}, {"median", f.median_disparity}, {"max", f.max_disparity}}},
          {"degrees",
           {{"min", degrees(f.min_disparity)},
            {"median", degrees(f.median_disparity)},
            {"max", degrees(f.max_disparity)}}}};
}

}  // namespace

Json parallax_json(const ParallaxReport& p) {
  const ParallaxFindings& f = p.findings;
  // "mode" and "second_eye" are constants: this object only ever describes the compensated mode.
  return {{"mode", "compensate"},
          {"second_eye", "compensated"},
          {"comfort_degrees", p.comfort_degrees},
          {"comfort_pixels", p.settings.comfort},
          {"search", {{"min", p.settings.min_disparity}, {"max", p.settings.max_disparity}}},
          {"range", range_json(f, p.viewing_distance_pixels)},
          {"interpolated_share", static_cast<float>(f.interpolated_share)},
          {"occluded_share", static_cast<float>(f.occluded_share)},
          {"excessive", windows_json(f.excessive)},
          {"vertical", windows_json(f.vertical)},
          {"repetitive", windows_json(f.repetitive)}};
}

}  // namespace quorva
