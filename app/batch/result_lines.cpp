#include "batch/result_lines.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "batch/delimited_text.h"
#include "report/findings_json.h"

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

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

}  // namespace

RunContext pair_context(const PairJob& job, const PairOutcome& outcome) {
  return {job.left,
          job.right,
          outcome.width,
          outcome.height,
          job.conditions.Display_Resolution,
          job.conditions.Ratio,
          stereo_layout_name(job.layout),
          job.swap};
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
    Json report = findings_json(outcome.findings, pair_context(job, outcome));
    for (auto& field : report.items()) line[field.key()] = std::move(field.value());
    if (!planes) leave_out_gathered_fields(line);
  }
  line["seconds"] = std::stof(seconds_text(seconds));
  // Paths that are not UTF-8 are written with replacement characters rather than stopping the run.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

std::string csv_header_line() {
  return "frame,left,right,verdict,lumcolor_count,contour_count,seconds,error\n";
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
  return row + ',' + seconds_text(seconds) + ',' + (failed ? quoted_field(outcome.error, ',') : "") + '\n';
}

bool read_result_line(const std::string& line, bool csv, ResultLine& result) {
  std::string verdict;
  if (csv) {
    std::vector<std::string> fields;
    if (!split_fields(line, ',', fields) || fields.size() != 8) return false;
    char* end = nullptr;
    const long frame = std::strtol(fields[0].c_str(), &end, 10);
    if (fields[0].empty() || *end != '\0') return false;
    result.key = key_of(frame, fields[1], fields[2]);
    verdict = fields[3];
  } else {
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    const nlohmann::json::json_pointer first("/inputs/first");
    const nlohmann::json::json_pointer second("/inputs/second");
    if (!object.is_object() || !object.contains("frame") || !object["frame"].is_number_integer() ||
        !object.contains(first) || !object[first].is_string() || !object.contains(second) ||
        !object[second].is_string()) {
      return false;
    }
    result.key = key_of(object["frame"].get<long>(), object[first], object[second]);
    if (object.contains("verdict") && object["verdict"].is_string()) verdict = object["verdict"];
  }
  result.status = verdict == kVerdicts[0]   ? PairStatus::kCanForm
                  : verdict == kVerdicts[1] ? PairStatus::kCannotForm
                                            : PairStatus::kFailed;
  return true;
}

}  // namespace quorva
