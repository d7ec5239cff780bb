/*
 * Builds the JSON report of one judged pair: the verdict, the inputs and conditions, the parallax
 * and QC sections when present, the analysis geometry, and the colour and contour findings. Every
 * rectangle passes through in_user_frame, so positions are given in the image as the user supplied
 * it and the transposition the geometry records is undone. findings_json assembles the report, and
 * each helper builds one section.
 */
#include "report/findings_json.h"

#include "quorvagpu/judgement.h"
#include "report/colour_regions.h"
#include "report/parallax_json.h"
#include "report/qc_json.h"
#include "report/user_frame.h"

namespace quorva {
namespace {

Json rect_json(const PixelRect& portrait, bool transposed) {
  // Rectangles stay in the analysis's portrait frame until here; transposed says whether to turn
  // them back.
  const PixelRect r = in_user_frame(portrait, transposed);
  return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

Json geometry_json(const Geometry& g) {
  return {{"clos", g.clos},
          {"rows", g.rows},
          {"windowsize", g.windowsize},
          {"startlevel", g.startlevel},
          {"endlevel", g.endlevel},
          {"level_windowsize", g.level_windowsize},
          {"x_threads", g.x_threads},
          {"y_threads", g.y_threads}};
}

Json lumcolor_json(const LumColorFindings& l, const Geometry& g) {
  Json regions = Json::array();
  // Colour findings are grouped into regions by colour_regions, each written with its box, its
  // window positions and its largest mean difference.
  for (const ColourRegion& region : colour_regions(l, g.windowsize)) {
    Json r = rect_json(region.box, g.transposed);
    r["positions"] = region.positions;
    r["max_mean_difference"] = region.max_mean_difference;
    regions.push_back(std::move(r));
  }
  // The largest difference is placed as one window: a windowsize square with its corner at the
  // recorded x and y.
  const LargestDifference largest = largest_difference(l);
  return {{"threshold", l.threshold},
          {"count", l.count},
          {"max_mean_difference", largest.mean_difference},
          {"max_window", rect_json({largest.x, largest.y, g.windowsize, g.windowsize}, g.transposed)},
          {"regions", std::move(regions)}};
}

Json reason_json(const LevelReason& r) {
  return {{"level", r.level},
          {"level_windowsize", r.level_windowsize},
          {"matched_pairs", r.matched_pairs},
          {"unmatched_visible_pairs", r.unmatched_visible_pairs},
          {"adaptation_luminance", {r.adaptation_luminance[0], r.adaptation_luminance[1]}},
          {"contrast_threshold", r.contrast_threshold}};
}

Json contour_json(const Findings& f) {
  const ContourFindings& c = f.contour;
  const Geometry& g = f.geometry;
  Json offsets = Json::array();
  for (const OffsetFindings& o : c.offsets) {
    offsets.push_back(
        {{"ox", o.ox}, {"oy", o.oy}, {"rgb_start", o.rgb_start}, {"count", o.count}, {"merged", o.merged}});
  }
  Json windows = Json::array();
  for (const FlaggedWindow& w : c.windows) {
    // Each flagged contour window becomes a windowsize square at its left and top corner, with its
    // offset, column, row and the reason given at each level.
    Json j = rect_json({w.left, w.top, g.windowsize, g.windowsize}, g.transposed);
    j["offset"] = w.offset;
    j["column"] = w.column;
    j["row"] = w.row;
    j["levels"] = Json::array();
    for (const LevelReason& r : w.levels) j["levels"].push_back(reason_json(r));
    windows.push_back(std::move(j));
  }
  return {{"run", c.run},
          {"count", c.count},
          {"threshold_high", f.threshold_high},
          {"threshold_low", f.threshold_low},
          {"offsets", std::move(offsets)},
          {"windows", std::move(windows)}};
}

}  // namespace

Json findings_json(const Findings& f, const RunContext& run) {
  // A null parallax pointer is passed when the run judged no parallax, the same choice the
  // parallax section below makes.
  const bool can_form = pair_can_form(f, run.parallax ? &run.parallax->findings : nullptr);
  Json report = {{"version", kReportVersion},
                 {"verdict", can_form ? "can form" : "can NOT form"},
                 {"mode", transform_mode_name(f.transform)},
                 {"inputs",
                  {{"first", run.first},
                   {"second", run.second},
                   {"width", run.width},
                   {"height", run.height},
                   {"layout", run.layout},
                   {"swapped", run.swapped},
                   {"transposed", f.geometry.transposed}}},
                 {"conditions",
                  {{"sampe_rate", f.Sampe_rate},
                   {"highest_lum", f.Highest_Lum},
                   {"display_resolution", run.display_resolution},
                   {"ratio", run.ratio}}}};
  // The parallax and qc keys appear only when the run produced them, so readers of the JSON must
  // treat both as optional.
  if (run.parallax) report["parallax"] = parallax_json(*run.parallax);
  if (run.qc) report["qc"] = qc_json(*run.qc);
  // The geometry is written in full, so the window size and levels behind every rectangle can be
  // read from the same file.
  report["geometry"] = geometry_json(f.geometry);
  report["lumcolor"] = lumcolor_json(f.lumcolor, f.geometry);
  report["contour"] = contour_json(f);
  return report;
}

}  // namespace quorva
