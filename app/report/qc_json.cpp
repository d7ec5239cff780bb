/*
 * Turns the QC pass into JSON: a status, confidence figures, the geometry, parallax and colour
 * measures, the sharpness ratio, and the list of findings. Each measure is null when its measured
 * flag is false. Doubles are narrowed to float through f, so the output carries float precision.
 * finding_json turns each finding's enums into words and its regions into rectangle objects.
 */
#include "report/qc_json.h"

namespace quorva {
namespace {

float f(double value) { return static_cast<float>(value); }

// Colour gain and offset are per-channel triples, written as three-element arrays.
Json triple(const std::array<double, 3>& v) { return Json::array({f(v[0]), f(v[1]), f(v[2])}); }

const char* eye_text(QcEye eye) {
  // Any eye other than first or second is written as "both".
  return eye == QcEye::kFirst ? "first" : (eye == QcEye::kSecond ? "second" : "both");
}

Json finding_json(const QcFinding& q) {
  Json regions = Json::array();
  for (const QcRegion& r : q.regions)
    regions.push_back({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
  return {{"code", q.code},
          {"severity", q.severity == QcSeverity::kFault ? "fault" : "warning"},
          {"eye", eye_text(q.eye)},
          {"message", q.message},
          {"value", f(q.value)},
          {"limit", f(q.limit)},
          {"correction", q.correction},
          {"regions", std::move(regions)},
          {"term", q.term.empty() ? Json() : Json(q.term)}};
}

}  // namespace

Json qc_json(const StereoQc& qc) {
  const QcGeometry& g = qc.geometry;
  const QcParallax& p = qc.parallax;
  const QcColour& c = qc.colour;
  Json findings = Json::array();
  // The findings keep the order of qc.findings and are moved into the result.
  for (const QcFinding& q : qc.findings) findings.push_back(finding_json(q));
  // A measure that could not be made is null, never a number that looks like one.
  return {{"status", qc.status()},
          {"confidence", {{"reliable_share", f(qc.reliable_share)}, {"textured_points", qc.textured_points}}},
          {"geometry", g.measured ? Json{{"vertical_offset_px", f(g.vertical_offset_px)},
                                         {"rotation_deg", f(g.rotation_deg)},
                                         {"scale", f(g.scale)},
                                         {"residual_px", f(g.residual_px)}}
                                  : Json()},
          {"parallax", p.measured ? Json{{"p2_px", f(p.p2_px)},
                                         {"p50_px", f(p.p50_px)},
                                         {"p98_px", f(p.p98_px)},
                                         {"p2_deg", f(p.p2_deg)},
                                         {"p50_deg", f(p.p50_deg)},
                                         {"p98_deg", f(p.p98_deg)},
                                         {"convergence_shift_px", f(p.convergence_shift_px)}}
                                  : Json()},
          {"colour", c.measured ? Json{{"gain", triple(c.gain)},
                                       {"offset", triple(c.offset)},
                                       {"brightness_ratio", f(c.brightness_ratio)}}
                                : Json()},
          {"sharpness_ratio", qc.sharpness_measured ? Json(f(qc.sharpness_ratio)) : Json()},
          {"findings", std::move(findings)}};
}

}  // namespace quorva
