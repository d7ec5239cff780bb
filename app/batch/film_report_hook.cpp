/*
 * Connects a batch run to its film report. open_film_report describes the run in words, including
 * its conditions and the command line as a shell would retype it. It opens the report with a check
 * that refuses to resume into frames judged under other conditions. report_results turns frames
 * already in the report into statuses, so those pairs are skipped. report_pair hands one judged
 * pair to the report. Records and jobs are matched through pair_key on frame, left and right.
 */
#include "batch/film_report_hook.h"

#include <cstdio>

namespace quorva {
namespace {

// An argument as a shell would need it: quoted when it holds anything but plain characters.
std::string shell_word(const std::string& argument) {
  // An empty argument is quoted too, so it shows as ''.
  if (!argument.empty() && argument.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                      "0123456789-_./=:,+%@") == std::string::npos) {
    return argument;
  }
  std::string quoted = "'";
  // Each single quote becomes '\'' : it closes the quote, adds an escaped quote, and reopens.
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Only the frame and the two paths are set, so a record matches a job by these alone.
std::string key_of(const FrameRecord& record) {
  PairJob job;
  job.frame = record.frame;
  job.left = record.left;
  job.right = record.right;
  return pair_key(job);
}

}  // namespace

bool open_film_report(const BatchOptions& options, const QcLimits& limits, int argc, const char* const* argv,
                      const std::unordered_map<std::string, LineConditions>& job_conditions,
                      FilmReport& report, bool& conditions_differ, std::string& error) {
  FilmRun run;
  run.version = QUORVA_VERSION;
  run.started = utc_now();
  // The program is always written as QUORVA, whatever argv[0] held.
  for (int i = 0; i < argc; ++i) run.command += (i == 0 ? "" : " ") + shell_word(i == 0 ? "QUORVA" : argv[i]);
  const JudgementOptions& c = options.conditions;
  // The buffer is reused by the second snprintf below; snprintf truncates to its size rather than
  // writing past it.
  char conditions[160];
  std::snprintf(conditions, sizeof conditions,
                "sampling rate %d, highest luminance %g cd/m\u00b2, display resolution %d, viewing distance "
                "%g display widths",
                c.Sampe_rate, static_cast<double>(c.Highest_Lum), c.Display_Resolution,
                static_cast<double>(c.Ratio));
  run.conditions = conditions;
  if (c.mode == TransformMode::fast) run.conditions += ", the screening mode";
  if (c.parallax.mode == ParallaxMode::kCompensate) {
    std::snprintf(conditions, sizeof conditions, ", the views compensated (comfortable within %g degrees)",
                  static_cast<double>(c.parallax.comfort_degrees));
    run.conditions += conditions;
  }
  if (c.parallax.qc) run.conditions += ", with the stereo QC pass";
  run.qc = c.parallax.qc;
  run.limits = limits;
  if (!options.list.empty()) run.conditions += " (a list's pairs may carry their own)";
  const auto check = [&](const FrameRecord& record, std::string& why) {
    const auto job = job_conditions.find(key_of(record));
    // Failed frames, frames without recorded conditions and frames this run does not judge all
    // pass. conditions_differ lets the caller return a usage status for a mismatch.
    if (record.failed() || record.conditions.empty() || job == job_conditions.end()) return true;
    const std::string now = conditions_text(job->second);
    conditions_differ = record.conditions != now;
    if (conditions_differ) {
      why = "'" + options.report + "' holds frame " + std::to_string(record.frame) + " judged with " +
            record.conditions + ", and this run judges it with " + now +
            "; nothing was added to it (resume with the same viewing conditions, or write to another folder)";
    }
    return !conditions_differ;
  };
  return report.open(options.report, options.resume, options.map_all, run, check, error);
}

void report_results(const FilmReport& report, std::unordered_map<std::string, PairStatus>& written) {
  for (const FrameRecord& r : report.records()) {
    // A pair that failed is judged again, as a result file's failed lines are.
    if (r.failed()) continue;
    written.emplace(key_of(r), r.can_form() ? PairStatus::kCanForm : PairStatus::kCannotForm);
  }
}

bool report_pair(FilmReport& report, const PairJob& job, const PairOutcome& outcome, const LoadedPair& pair,
                 double seconds, std::string& error) {
  FrameInput input;
  input.frame = job.frame;
  input.run = pair_context(job, outcome);
  input.conditions = conditions_text(line_conditions(job.conditions));
  input.error = outcome.error;
  input.findings = &outcome.judgement.findings;
  // The report gets pointers to the pair's pixel buffers and the outcome's findings, not copies.
  input.first = pair.left.rgb.data();
  input.second = pair.right.rgb.data();
  input.seconds = seconds;
  return report.add(input, error);
}

}  // namespace quorva
