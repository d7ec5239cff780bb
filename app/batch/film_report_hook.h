// Where a batch run meets its film report (--report DIR): the report begun with the run's command line
// and conditions, each pair handed to it as it is judged, and, on --resume without --out, the pairs it
// holds taken as judged.
#pragma once

#include <string>
#include <unordered_map>

#include "batch/batch_options.h"
#include "batch/pair_job.h"
#include "batch/pair_reader.h"
#include "batch/result_lines.h"
#include "report/film_report.h"

namespace quorva {

// Begins the report, or continues it with --resume. A record of a pair judged under other viewing
// conditions than this run's (`job_conditions`, by pair_key) refuses to continue it and sets
// `conditions_differ`: a report must not mix conditions. With --qc, its plots hold the measures to `limits`.
bool open_film_report(const BatchOptions& options, const QcLimits& limits, int argc, const char* const* argv,
                      const std::unordered_map<std::string, LineConditions>& job_conditions,
                      FilmReport& report, bool& conditions_differ, std::string& error);

// Adds the report's judged pairs, by their key (pair_key), with their verdicts; failed pairs are left to be
// judged again.
void report_results(const FilmReport& report, std::unordered_map<std::string, PairStatus>& written);

// Hands a judged pair to the report; `pair` holds the eyes as the checks took them.
bool report_pair(FilmReport& report, const PairJob& job, const PairOutcome& outcome, const LoadedPair& pair,
                 double seconds, std::string& error);

}  // namespace quorva
