/*
 * Turns each judged or failed pair of a batch into one output line, either a JSON object or a
 * 16-column CSV row, and parses such lines back when a run is resumed. pair_key and
 * read_result_line build their keys through the same key_of, so a job and its earlier line can be
 * matched. line_conditions gives the LineConditions a job's line would state, and operator==
 * compares that with the conditions read back. A failed pair's line carries its error and no
 * conditions. A judged pair's line carries one of the two kVerdicts texts, which read_result_line
 * maps back to a status.
 */
#include "batch/result_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "batch/delimited_text.h"
#include "quorvagpu/transform_mode.h"
#include "quorvagpu/viewing_geometry.h"
#include "report/findings_json.h"

namespace quorva {
namespace {

// read_result_line compares a line's verdict with these two texts; any other text, empty included,
// reads as kFailed.
const char* const kVerdicts[] = {"can form", "can NOT form"};

std::string key_of(long frame, const std::string& left, const std::string& right) {
  // Frame 7 with a.png and b.png gives "7", "a.png" and "b.png" joined by newlines.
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

// strtol sets errno only on failure, so it is cleared first. The empty check is needed because
// strtol leaves end at the terminator for "" and would pass as 0.
bool whole_number(const std::string& text, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && errno == 0;
}

// Accepts only when strtof used every character; empty text is refused, as for whole_number.
bool float_number(const std::string& text, float& value) {
  char* end = nullptr;
  value = std::strtof(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

// The fewest digits that read back to the same float, as the JSON lines write it.
std::string float_text(float value) { return Json(value).dump(); }

// Three decimals, so 1.23456 seconds becomes "1.235".
std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// The codes of the QC pass's findings, each once, in the order found.
std::string qc_codes(const StereoQc& qc) {
  // A linear search keeps the first occurrence of each code, so codes A, B, A give "A;B".
  std::vector<std::string> codes;
  for (const QcFinding& finding : qc.findings) {
    if (std::find(codes.begin(), codes.end(), finding.code) == codes.end()) codes.push_back(finding.code);
  }
  std::string text;
  for (const std::string& code : codes) text += (text.empty() ? "" : ";") + code;
  return text;
}

}  // namespace

// Aggregate initialisation, so the order of these values must follow RunContext's field order.
RunContext pair_context(const PairJob& job, const PairOutcome& outcome) {
  return {job.left,
          job.right,
          outcome.width,
          outcome.height,
          job.conditions.Display_Resolution,
          job.conditions.Ratio,
          stereo_layout_name(job.layout),
          job.swap,
          outcome.judgement.parallax_report(),
          outcome.judgement.qc_report()};
}

bool LineConditions::operator==(const LineConditions& other) const {
  // Every field takes part, floats compared exactly, so a line judged with another mode, comfort
  // or QC setting differs.
  return sampe_rate == other.sampe_rate && highest_lum == other.highest_lum &&
         display_resolution == other.display_resolution && ratio == other.ratio && mode == other.mode &&
         comfort == other.comfort && qc == other.qc;
}

LineConditions line_conditions(const JudgementOptions& conditions) {
  // The stated rate is the one used_sampling_rate derives from the requested rate and the
  // display's window size, not the rate asked for.
  const int windowsize = compute_viewing_geometry(conditions.Display_Resolution, conditions.Ratio).windowsize;
  // Only the compensated parallax mode states a comfort; every other mode states 0, which
  // conditions_text reads as no compensation.
  const bool compensated = conditions.parallax.mode == ParallaxMode::kCompensate;
  return {used_sampling_rate(conditions.Sampe_rate, windowsize),
          conditions.Highest_Lum,
          conditions.Display_Resolution,
          conditions.Ratio,
          transform_mode_name(conditions.mode),
          compensated ? conditions.parallax.comfort_degrees : 0.0f,
          conditions.parallax.qc};
}

// %g drops trailing zeros, so a ratio of 0.50 prints as 0.5.
std::string conditions_text(const LineConditions& conditions) {
  char text[128];
  std::snprintf(text, sizeof text, "-s %d -l %g -d %d -r %g", conditions.sampe_rate,
                static_cast<double>(conditions.highest_lum), conditions.display_resolution,
                static_cast<double>(conditions.ratio));
  std::string options = text;
  // "exact" is the default mode and is left out of the options.
  if (conditions.mode != "exact") options += " --mode " + conditions.mode;
  // A comfort above zero stands for the compensated mode, as line_conditions sets it.
  if (conditions.comfort > 0) {
    std::snprintf(text, sizeof text, " --parallax compensate --comfort %g",
                  static_cast<double>(conditions.comfort));
    options += text;
  }
  if (conditions.qc) options += " --qc";
  return options;
}

std::string pair_key(const PairJob& job) { return key_of(job.frame, job.left, job.right); }

// Any error text marks a failure, whatever the judgement holds.
PairStatus status_of(const PairOutcome& outcome) {
  if (!outcome.error.empty()) return PairStatus::kFailed;
  return outcome.judgement.can_form() ? PairStatus::kCanForm : PairStatus::kCannotForm;
}

std::string json_result_line(const PairJob& job, const PairOutcome& outcome, double seconds, bool planes) {
  Json line;
  line["frame"] = job.frame;
  // A failed pair has no report, so the inputs are written here in the place read_result_line
  // looks for them.
  if (status_of(outcome) == PairStatus::kFailed) {
    line["inputs"] = {{"first", job.left}, {"second", job.right}};
    line["error"] = outcome.error;
  } else {
    Json report = findings_json(outcome.judgement.findings, pair_context(job, outcome));
    // Each top-level report field becomes a field of the line, where read_result_line later looks
    // for inputs, verdict, conditions, mode, parallax and qc.
    for (auto& field : report.items()) line[field.key()] = std::move(field.value());
    if (!planes) leave_out_gathered_fields(line);
  }
  // Parsed back from the three-decimal text, so the JSON states the same rounded seconds as the
  // CSV; 0.12349 gives 0.123.
  line["seconds"] = std::stof(seconds_text(seconds));
  // Paths that are not UTF-8 are written with replacement characters rather than stopping the run.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

std::string csv_header_line() {
  // Sixteen columns; read_result_line also accepts the first twelve alone.
  return "frame,left,right,verdict,lumcolor_count,contour_count,seconds,error,sampe_rate,highest_lum,"
         "display_resolution,ratio,mode,comfort,qc_status,qc_codes\n";
}

std::string csv_result_line(const PairJob& job, const PairOutcome& outcome, double seconds) {
  const PairStatus status = status_of(outcome);
  const bool failed = status == PairStatus::kFailed;
  std::string row = std::to_string(job.frame) + ',' + quoted_field(job.left, ',') + ',' +
                    quoted_field(job.right, ',') + ',';
  if (!failed) {
    row += std::string(kVerdicts[status == PairStatus::kCanForm ? 0 : 1]) + ',' +
           std::to_string(outcome.judgement.findings.lumcolor.count) + ',' +
           std::to_string(outcome.judgement.findings.contour.count);
  } else {
    // Verdict and both counts stay empty, which keeps the seconds in the seventh column.
    row += ",,";
  }
  row += ',' + seconds_text(seconds) + ',';
  // Eight empty fields follow the error, so a failed row also has sixteen.
  if (failed) return row + quoted_field(outcome.error, ',') + ",,,,,,,,\n";
  const LineConditions conditions = line_conditions(job.conditions);
  // Rate, highest luminance and mode come from the findings as judged; resolution and ratio come
  // from line_conditions. The comfort column is empty without a parallax report.
  row += ',' + std::to_string(outcome.judgement.findings.Sampe_rate) + ',' +
         float_text(outcome.judgement.findings.Highest_Lum) + ',' +
         std::to_string(conditions.display_resolution) + ',' + float_text(conditions.ratio) + ',' +
         transform_mode_name(outcome.judgement.findings.transform) + ',' +
         (outcome.judgement.parallax ? float_text(outcome.judgement.parallax->comfort_degrees) : "") + ',';
  const StereoQc* qc = outcome.judgement.qc_report();
  // Without a QC report both QC columns stay empty. read_result_line takes a non-empty qc_status
  // as a run with --qc.
  row += qc ? std::string(qc->status()) + ',' + qc_codes(*qc) : std::string(",");
  return row + '\n';
}

bool read_result_line(const std::string& line, bool csv, ResultLine& result) {
  std::string verdict;
  if (csv) {
    std::vector<std::string> fields;
    // Rows of a run before the mode and the QC pass were written end at the ratio.
    if (!split_fields(line, ',', fields) || (fields.size() != 12 && fields.size() != 16) ||
        !whole_number(fields[0], result.frame)) {
      return false;
    }
    // The key comes from the path fields, whose quoting split_fields undoes.
    result.key = key_of(result.frame, fields[1], fields[2]);
    verdict = fields[3];
    long sampe_rate = 0;
    long display_resolution = 0;
    // A row with an empty verdict, as failed rows have, skips the number checks.
    if (!verdict.empty() &&
        (!whole_number(fields[8], sampe_rate) || !whole_number(fields[10], display_resolution) ||
         !float_number(fields[9], result.conditions.highest_lum) ||
         !float_number(fields[11], result.conditions.ratio))) {
      return false;
    }
    result.conditions.sampe_rate = static_cast<int>(sampe_rate);
    result.conditions.display_resolution = static_cast<int>(display_resolution);
    // Only judged rows with all sixteen fields state the mode, comfort and QC columns. An empty
    // comfort column is accepted without being read.
    if (fields.size() == 16 && !verdict.empty()) {
      result.conditions.mode = fields[12];
      if (!fields[13].empty() && !float_number(fields[13], result.conditions.comfort)) return false;
      result.conditions.qc = !fields[14].empty();
    }
  } else {
    // With exceptions off, bad text parses to a discarded value, which is not an object and is
    // refused below.
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    const nlohmann::json::json_pointer first("/inputs/first");
    const nlohmann::json::json_pointer second("/inputs/second");
    // Every JSON line, judged or failed, must name an integer frame and both inputs, because the
    // key needs them.
    if (!object.is_object() || !object.contains("frame") || !object["frame"].is_number_integer() ||
        !object.contains(first) || !object[first].is_string() || !object.contains(second) ||
        !object[second].is_string()) {
      return false;
    }
    result.frame = object["frame"].get<long>();
    result.key = key_of(result.frame, object[first], object[second]);
    if (object.contains("verdict") && object["verdict"].is_string()) verdict = object["verdict"];
    // value() gives an empty object when there is no conditions field, so a judged line without
    // one fails the checks below.
    const nlohmann::json conditions = object.value("conditions", nlohmann::json::object());
    for (const char* field : {"sampe_rate", "highest_lum", "display_resolution", "ratio"}) {
      if (!verdict.empty() && !(conditions.contains(field) && conditions[field].is_number())) return false;
    }
    if (!verdict.empty()) {
      result.conditions = {conditions["sampe_rate"].get<int>(), conditions["highest_lum"].get<float>(),
                           conditions["display_resolution"].get<int>(), conditions["ratio"].get<float>()};
      if (object.contains("mode") && object["mode"].is_string()) result.conditions.mode = object["mode"];
      const nlohmann::json::json_pointer comfort("/parallax/comfort_degrees");
      if (object.contains(comfort) && object[comfort].is_number()) {
        result.conditions.comfort = object[comfort].get<float>();
      }
      // The presence of qc alone marks the QC pass, whatever its value.
      result.conditions.qc = object.contains("qc");
    }
  }
  result.status = verdict == kVerdicts[0]   ? PairStatus::kCanForm
                  : verdict == kVerdicts[1] ? PairStatus::kCannotForm
                                            : PairStatus::kFailed;
  return true;
}

}  // namespace quorva
