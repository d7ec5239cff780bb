// The line a batch writes for each pair, as a JSON object on one line or as a CSV row, and its reading back
// when a run is resumed.
#pragma once

#include <string>

#include "batch/pair_job.h"
#include "quorvagpu/judgement.h"
#include "report/findings_json.h"

namespace quorva {

// What became of one pair.
struct PairOutcome {
  std::string error;  // why there is no verdict; empty after a verdict
  int width = 0;      // of the user's images, as their files have them
  int height = 0;
  Judgement judgement;  // complete after a verdict
};

enum class PairStatus { kCanForm, kCannotForm, kFailed };

// The conditions a judged pair's line states: the viewing conditions, with the sampling rate as used (limited
// to the window), and how the pair was judged.
struct LineConditions {
  int sampe_rate = 0;
  float highest_lum = 0.0f;
  int display_resolution = 0;
  float ratio = 0.0f;
  std::string mode = "exact";  // --mode
  float comfort = 0.0f;        // --comfort of the compensated mode; 0 when the views were not compensated
  bool qc = false;             // --qc
  bool operator==(const LineConditions& other) const;
  bool operator!=(const LineConditions& other) const { return !(*this == other); }
};

// The conditions a line of a pair judged under `conditions` states.
LineConditions line_conditions(const JudgementOptions& conditions);
// As options: "-s 2 -l 160 -d 1280 -r 1", and after them the mode, the compensation and the QC pass where
// the run has them ("--mode fast --parallax compensate --comfort 1 --qc").
std::string conditions_text(const LineConditions& conditions);

struct ResultLine {
  std::string key;  // which pair: frame, first and second input
  long frame = 0;
  PairStatus status = PairStatus::kFailed;
  LineConditions conditions;  // of a judged pair; a failed pair's line states none
};

// What the findings do not know of a judged pair: its paths, its images' size and its conditions.
RunContext pair_context(const PairJob& job, const PairOutcome& outcome);

// The key of a job, as read_result_line gives it for the job's line.
std::string pair_key(const PairJob& job);

PairStatus status_of(const PairOutcome& outcome);

// One JSON object and a line break: the frame, the pair's report (as --json writes it for one pair) and the
// seconds it took; or the frame, the inputs, the reason it could not be judged and the seconds. `planes`:
// the findings were gathered in full and the report keeps the per-window planes; otherwise the report leaves
// out what only a full gathering gives.
std::string json_result_line(const PairJob& job, const PairOutcome& outcome, double seconds, bool planes);

// The CSV header and one row per pair, each ending with a line break; a judged pair's row ends with its
// viewing conditions, its mode, the comfortable range of the compensated mode and, with --qc, the QC status
// and the codes of its findings (separated by semicolons).
std::string csv_header_line();
std::string csv_result_line(const PairJob& job, const PairOutcome& outcome, double seconds);

// Reads back a line written by the functions above (without its line break). False when the line is not
// one of them.
bool read_result_line(const std::string& line, bool csv, ResultLine& result);

}  // namespace quorva
