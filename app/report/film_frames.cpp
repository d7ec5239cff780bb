/*
 * Builds, writes and reads back each judged frame's record. summarise_findings folds the map's
 * findings by code, and add_unplaced_qc_findings then appends the QC findings that no map finding
 * holds. frame_qc turns the QC's measures into the units the report plots. record_line and
 * read_record_line write a record as one JSON line and read it back. Both walk the same table of
 * QC measure names, so a measure added to the table is both written and read.
 */
#include "report/film_frames.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "quorvagpu/visual_angle.h"
#include "report/finding_kinds.h"

namespace quorva {

bool FrameRecord::has(const std::string& code) const {
  // This is a linear search over the frame's kinds; near misses count because they are kept in the
  // same list.
  return std::any_of(findings.begin(), findings.end(), [&](const FrameFinding& f) { return f.code == code; });
}

std::vector<FrameFinding> summarise_findings(const std::vector<MapFinding>& found) {
  std::vector<FrameFinding> kinds;
  for (const MapFinding& m : found) {
    auto it =
        std::find_if(kinds.begin(), kinds.end(), [&](const FrameFinding& k) { return k.code == m.code; });
    if (it == kinds.end()) {
      // A new kind starts with a count of 0 and the first finding's value as its worst, so the
      // increment below counts that first finding. near_miss is taken from the first finding of
      // the kind only.
      kinds.push_back({m.code, 0, m.value, m.label, m.near_miss});
      it = kinds.end() - 1;
    }
    ++it->count;
    // Only a strictly larger value replaces the worst value and its label, so on ties the earlier
    // label stays.
    if (m.value > it->worst) {
      it->worst = m.value;
      it->label = m.label;
    }
  }
  return kinds;
}

FrameQc frame_qc(const StereoQc& qc, double viewing_distance_pixels) {
  FrameQc f;
  f.status = qc.status();
  if (qc.geometry.measured) {
    // The vertical offset is measured in pixels and is turned into degrees at the viewing
    // distance. The rotation is already in degrees.
    f.vertical_offset_deg = parallax_degrees(qc.geometry.vertical_offset_px, viewing_distance_pixels);
    f.rotation_deg = qc.geometry.rotation_deg;
    // A scale of 1.02 gives 2.0 percent; a scale of 0.97 gives -3.0.
    f.scale_percent = (qc.geometry.scale - 1) * 100;
  }
  if (qc.colour.measured) {
    f.brightness_percent = (qc.colour.brightness_ratio - 1) * 100;
    f.colour_percent = colour_departure_percent(qc.colour);
  }
  if (qc.parallax.measured) {
    // Measures the pass did not take keep their NaN defaults from FrameQc.
    f.nearest_deg = qc.parallax.p2_deg;
    f.farthest_deg = qc.parallax.p98_deg;
  }
  return f;
}

void add_unplaced_qc_findings(const StereoQc& qc, std::vector<FrameFinding>& findings) {
  // Kinds drawn on the map are in the list already, counted by their places.
  const std::size_t placed = findings.size();
  for (const QcFinding& q : qc.findings) {
    auto it = std::find_if(findings.begin(), findings.end(),
                           [&q](const FrameFinding& f) { return f.code == q.code; });
    if (it < findings.begin() + static_cast<std::ptrdiff_t>(placed)) continue;
    const bool warning = q.severity == QcSeverity::kWarning;
    if (it == findings.end()) {
      // A new entry's label is the kind's name, not a value tag, because a finding of the whole
      // picture has no place to tag.
      findings.push_back({q.code, 0, q.value, finding_kind(q.code).name, warning});
      it = findings.end() - 1;
    }
    ++it->count;
    it->worst = std::max(it->worst, q.value);
    // near_miss stays true only while every QC finding of the kind is a warning. One finding of
    // any other severity clears it for good.
    it->near_miss = it->near_miss && warning;
  }
}

namespace {

// The QC's measures as a record names them, written and read by the one list.
struct QcMeasureField {
  const char* name;
  // This is a pointer to member, so one table drives both writing and reading each measure.
  double FrameQc::*value;
};
constexpr QcMeasureField kQcMeasureFields[] = {{"vertical_offset_deg", &FrameQc::vertical_offset_deg},
                                               {"rotation_deg", &FrameQc::rotation_deg},
                                               {"scale_percent", &FrameQc::scale_percent},
                                               {"brightness_percent", &FrameQc::brightness_percent},
                                               {"colour_percent", &FrameQc::colour_percent},
                                               {"nearest_deg", &FrameQc::nearest_deg},
                                               {"farthest_deg", &FrameQc::farthest_deg}};

}  // namespace

std::string record_line(const FrameRecord& r) {
  // ordered_json keeps the keys in the order they are written, so each line reads in a fixed
  // order.
  nlohmann::ordered_json findings = nlohmann::ordered_json::array();
  for (const FrameFinding& f : r.findings) {
    findings.push_back({{"code", f.code},
                        {"count", f.count},
                        {"worst", f.worst},
                        {"label", f.label},
                        {"near_miss", f.near_miss}});
  }
  nlohmann::ordered_json line{{"frame", r.frame},
                              {"left", r.left},
                              {"right", r.right},
                              {"verdict", r.verdict},
                              {"error", r.error},
                              {"decided_by", r.decided_by},
                              {"conditions", r.conditions},
                              {"colour_count", r.colour_count},
                              {"contour_count", r.contour_count},
                              {"seconds", r.seconds},
                              {"findings", std::move(findings)},
                              {"map", r.map},
                              {"thumbnail", r.thumbnail},
                              {"json", r.json}};
  // The qc object is written only when there is a status, which means only with --qc.
  if (!r.qc.status.empty()) {
    nlohmann::ordered_json& qc = line["qc"];
    qc["status"] = r.qc.status;
    // A measure that was not taken is null.
    for (const QcMeasureField& field : kQcMeasureFields) {
      const double value = r.qc.*field.value;
      // JSON has no NaN, so a measure that was not taken is written as null.
      qc[field.name] = std::isnan(value) ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(value);
    }
  }
  // Paths that are not UTF-8 are written with replacement characters rather than stopping the run.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

bool read_record_line(const std::string& line, FrameRecord& r) {
  // The parse is called without exceptions, so bad text gives a discarded value, which the
  // is_object test below rejects.
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("frame") || !j["frame"].is_number_integer()) return false;
  // at() and get() throw on a missing key or a wrong type, and the catch turns that into false.
  // Fields already assigned before the throw stay overwritten in `r`.
  try {
    r.frame = j.at("frame").get<long>();
    r.left = j.at("left").get<std::string>();
    r.right = j.at("right").get<std::string>();
    r.verdict = j.at("verdict").get<std::string>();
    r.error = j.at("error").get<std::string>();
    r.decided_by = j.at("decided_by").get<std::string>();
    // "conditions" is the one optional key here; when it is absent, conditions is empty.
    r.conditions = j.value("conditions", std::string());
    r.colour_count = j.at("colour_count").get<int>();
    r.contour_count = j.at("contour_count").get<int>();
    r.seconds = j.at("seconds").get<double>();
    r.findings.clear();
    for (const nlohmann::json& f : j.at("findings")) {
      r.findings.push_back({f.at("code").get<std::string>(), f.at("count").get<int>(),
                            f.at("worst").get<double>(), f.at("label").get<std::string>(),
                            f.at("near_miss").get<bool>()});
    }
    r.map = j.at("map").get<std::string>();
    r.thumbnail = j.at("thumbnail").get<std::string>();
    r.json = j.at("json").get<std::string>();
    // The QC part is reset so that a line without "qc" does not keep the measures of a record read
    // before.
    r.qc = FrameQc();
    if (j.contains("qc")) {
      const nlohmann::json& qc = j.at("qc");
      r.qc.status = qc.at("status").get<std::string>();
      for (const QcMeasureField& field : kQcMeasureFields) {
        const nlohmann::json& value = qc.at(field.name);
        // null reads back as NaN, mirroring what record_line writes.
        r.qc.*field.value = value.is_null() ? FrameQc::kNotMeasured : value.get<double>();
      }
    }
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return true;
}

}  // namespace quorva
