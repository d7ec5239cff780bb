// The line a batch writes for each pair, as a JSON object on one line or as a CSV row, and its reading back
// when a run is resumed.
#pragma once

#include <string>

#include "batch/pair_job.h"
#include "batch/pair_judge.h"

namespace quorva {

enum class PairStatus { kCanForm, kCannotForm, kFailed };

struct ResultLine {
  std::string key;  // which pair: frame, left and right
  PairStatus status = PairStatus::kFailed;
};

// The key of a job, as read_result_line gives it for the job's line.
std::string pair_key(const PairJob& job);

PairStatus status_of(const PairOutcome& outcome);

// One JSON object and a line break.
std::string json_result_line(const PairJob& job, const PairOutcome& outcome, double seconds);

// The CSV header and one row per pair, each ending with a line break.
std::string csv_header_line();
std::string csv_result_line(const PairJob& job, const PairOutcome& outcome, double seconds);

// Reads back a line written by the functions above (without its line break). False when the line is not
// one of them.
bool read_result_line(const std::string& line, bool csv, ResultLine& result);

}  // namespace quorva
