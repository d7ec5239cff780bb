#include "batch/result_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "batch/delimited_text.h"
#include "report/findings_json.h"
#include "viewing_geometry.h"

namespace quorva {
namespace {

const char* const kVerdicts[] = {"can form", "can NOT form"};

std::string key_of(long frame, const std::string& left, const std::string& right) {
  return std::to_string(frame) + '\n' + left + '\n' + right;
}

// Without a full gathering the checks keep neither the planes nor the colour means and window reasons that
// these fields are made of.
void leave_out_gathered_fields(Json& line) {
  Json& lumcolor = line["lumcolor"];
  for (const char* field : {"max_mean_difference", "max_window", "regions"})
    lumcolor.erase(std::string(field));
  Json& contour = line["contour"];
  contour.erase(std::string("windows"));
  for (Json& offset : contour["offsets"]) offset.erase(std::string("merged"));
}

bool whole_number(const std::string& text, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && errno == 0;
}

bool float_number(const std::string& text, float& value) {
  char* end = nullptr;
  value = std::strtof(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

// The fewest digits that read back to the same float, as the JSON lines write it.
std::string float_text(float value) { return Json(value).dump(); }

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

}  // namespace

bool LineConditions::operator==(const LineConditions& other) const {
  return sampe_rate == other.sampe_rate && highest_lum == other.highest_lum &&
         display_resolution == other.display_resolution && ratio == other.ratio;
}

LineConditions line_conditions(const RunParameters& conditions) {
  const int windowsize = compute_viewing_geometry(conditions.Display_Resolution, conditions.Ratio).windowsize;
  return {std::min(conditions.Sampe_rate, std::max(windowsize, 1)), conditions.Highest_Lum,
          conditions.Display_Resolution, conditions.Ratio};
}

std::string conditions_text(const LineConditions& conditions) {
  char text[128];
  std::snprintf(text, sizeof text, "-s %d -l %g -d %d -r %g", conditions.sampe_rate,
                static_cast<double>(conditions.highest_lum), conditions.display_resolution,
                static_cast<double>(conditions.ratio));
  return text;
}

std::string pair_key(const PairJob& job) { return key_of(job.frame, job.left, job.right); }

PairStatus status_of(const PairOutcome& outcome) {
  if (!outcome.error.empty()) return PairStatus::kFailed;
  return outcome.findings.can_form() ? PairStatus::kCanForm : PairStatus::kCannotForm;
}

std::string json_result_line(const PairJob& job, const PairOutcome& outcome, double seconds, bool planes) {
  Json line;
  line["frame"] = job.frame;
  if (status_of(outcome) == PairStatus::kFailed) {
    line["inputs"] = {{"first", job.left}, {"second", job.right}};
    line["error"] = outcome.error;
  } else {
    const RunContext run{job.left,
                         job.right,
                         outcome.width,
                         outcome.height,
                         job.conditions.Display_Resolution,
                         job.conditions.Ratio,
                         stereo_layout_name(job.layout),
                         job.swap};
    Json report = findings_json(outcome.findings, run);
    for (auto& field : report.items()) line[field.key()] = std::move(field.value());
    if (!planes) leave_out_gathered_fields(line);
  }
  line["seconds"] = std::stof(seconds_text(seconds));
  // Paths that are not UTF-8 are written with replacement characters rather than stopping the run.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

std::string csv_header_line() {
  return "frame,left,right,verdict,lumcolor_count,contour_count,seconds,error,sampe_rate,highest_lum,"
         "display_resolution,ratio\n";
}

std::string csv_result_line(const PairJob& job, const PairOutcome& outcome, double seconds) {
  const PairStatus status = status_of(outcome);
  const bool failed = status == PairStatus::kFailed;
  std::string row = std::to_string(job.frame) + ',' + quoted_field(job.left, ',') + ',' +
                    quoted_field(job.right, ',') + ',';
  if (!failed) {
    row += std::string(kVerdicts[status == PairStatus::kCanForm ? 0 : 1]) + ',' +
           std::to_string(outcome.findings.lumcolor.count) + ',' +
           std::to_string(outcome.findings.contour.count);
  } else {
    row += ",,";
  }
  row += ',' + seconds_text(seconds) + ',';
  if (failed) return row + quoted_field(outcome.error, ',') + ",,,,\n";
  const LineConditions conditions{outcome.findings.Sampe_rate, outcome.findings.Highest_Lum,
                                  job.conditions.Display_Resolution, job.conditions.Ratio};
  return row + ',' + std::to_string(conditions.sampe_rate) + ',' + float_text(conditions.highest_lum) + ',' +
         std::to_string(conditions.display_resolution) + ',' + float_text(conditions.ratio) + '\n';
}

bool read_result_line(const std::string& line, bool csv, ResultLine& result) {
  std::string verdict;
  if (csv) {
    std::vector<std::string> fields;
    if (!split_fields(line, ',', fields) || fields.size() != 12 || !whole_number(fields[0], result.frame)) {
      return false;
    }
    result.key = key_of(result.frame, fields[1], fields[2]);
    verdict = fields[3];
    long sampe_rate = 0;
    long display_resolution = 0;
    if (!verdict.empty() &&
        (!whole_number(fields[8], sampe_rate) || !whole_number(fields[10], display_resolution) ||
         !float_number(fields[9], result.conditions.highest_lum) ||
         !float_number(fields[11], result.conditions.ratio))) {
      return false;
    }
    result.conditions.sampe_rate = static_cast<int>(sampe_rate);
    result.conditions.display_resolution = static_cast<int>(display_resolution);
  } else {
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    const nlohmann::json::json_pointer first("/inputs/first");
    const nlohmann::json::json_pointer second("/inputs/second");
    if (!object.is_object() || !object.contains("frame") || !object["frame"].is_number_integer() ||
        !object.contains(first) || !object[first].is_string() || !object.contains(second) ||
        !object[second].is_string()) {
      return false;
    }
    result.frame = object["frame"].get<long>();
    result.key = key_of(result.frame, object[first], object[second]);
    if (object.contains("verdict") && object["verdict"].is_string()) verdict = object["verdict"];
    const nlohmann::json conditions = object.value("conditions", nlohmann::json::object());
    for (const char* field : {"sampe_rate", "highest_lum", "display_resolution", "ratio"}) {
      if (!verdict.empty() && !(conditions.contains(field) && conditions[field].is_number())) return false;
    }
    if (!verdict.empty()) {
      result.conditions = {conditions["sampe_rate"].get<int>(), conditions["highest_lum"].get<float>(),
                           conditions["display_resolution"].get<int>(), conditions["ratio"].get<float>()};
    }
  }
  result.status = verdict == kVerdicts[0]   ? PairStatus::kCanForm
                  : verdict == kVerdicts[1] ? PairStatus::kCannotForm
                                            : PairStatus::kFailed;
  return true;
}

}  // namespace quorva
