#include "report/film_frames.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace quorva {

bool FrameRecord::has(const std::string& code) const {
  return std::any_of(findings.begin(), findings.end(), [&](const FrameFinding& f) { return f.code == code; });
}

std::vector<FrameFinding> summarise_findings(const std::vector<MapFinding>& found) {
  std::vector<FrameFinding> kinds;
  for (const MapFinding& m : found) {
    auto it =
        std::find_if(kinds.begin(), kinds.end(), [&](const FrameFinding& k) { return k.code == m.code; });
    if (it == kinds.end()) {
      kinds.push_back({m.code, 0, m.value, m.label, m.near_miss});
      it = kinds.end() - 1;
    }
    ++it->count;
    if (m.value > it->worst) {
      it->worst = m.value;
      it->label = m.label;
    }
  }
  return kinds;
}

std::string record_line(const FrameRecord& r) {
  nlohmann::ordered_json findings = nlohmann::ordered_json::array();
  for (const FrameFinding& f : r.findings) {
    findings.push_back({{"code", f.code},
                        {"count", f.count},
                        {"worst", f.worst},
                        {"label", f.label},
                        {"near_miss", f.near_miss}});
  }
  const nlohmann::ordered_json line{{"frame", r.frame},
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
  // Paths that are not UTF-8 are written with replacement characters rather than stopping the run.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

bool read_record_line(const std::string& line, FrameRecord& r) {
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("frame") || !j["frame"].is_number_integer()) return false;
  try {
    r.frame = j.at("frame").get<long>();
    r.left = j.at("left").get<std::string>();
    r.right = j.at("right").get<std::string>();
    r.verdict = j.at("verdict").get<std::string>();
    r.error = j.at("error").get<std::string>();
    r.decided_by = j.at("decided_by").get<std::string>();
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
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return true;
}

}  // namespace quorva
