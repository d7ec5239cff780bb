#include "batch/batch_run.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/batch_options.h"
#include "batch/batch_progress.h"
#include "batch/film_report_hook.h"
#include "batch/pair_jobs.h"
#include "batch/pair_reader.h"
#include "batch/result_file.h"
#include "judging/exit_status.h"
#include "judging/qc_limits_file.h"
#include "judging/stop_request.h"
#include "quorvagpu/eye_timing.h"
#include "quorvagpu/judgement.h"
#include "report/film_report_paths.h"
#include "report/output_paths.h"

namespace quorva {
namespace {

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "QUORVA: %s\n", message.c_str());
  return status;
}

struct Tally {
  long counts[3] = {};  // by PairStatus
  void add(PairStatus status) { ++counts[static_cast<int>(status)]; }
  long of(PairStatus status) const { return counts[static_cast<int>(status)]; }
  long total() const { return counts[0] + counts[1] + counts[2]; }
};

void print_summary(const Tally& all, long skipped, long judged_now, double seconds, long left_out) {
  std::fprintf(stderr, "%ld pairs: %ld can form, %ld can NOT form, %ld failed", all.total(),
               all.of(PairStatus::kCanForm), all.of(PairStatus::kCannotForm), all.of(PairStatus::kFailed));
  if (judged_now > 0) std::fprintf(stderr, "; %.2f s a pair", seconds / static_cast<double>(judged_now));
  if (skipped > 0) std::fprintf(stderr, "; %ld already in the output", skipped);
  std::fprintf(stderr, "\n");
  if (left_out > 0)
    std::fprintf(stderr, "%s with %ld pairs left; --resume goes on\n", stop_reason(), left_out);
}

// False, with `error` naming both, when the line of a judged pair states other viewing conditions than the
// ones this run judges that pair under (`conditions`, by pair): a resumed file must not mix conditions.
bool same_conditions(const ResultLine& line,
                     const std::unordered_map<std::string, LineConditions>& conditions,
                     const std::string& path, std::string& error) {
  const auto job = conditions.find(line.key);
  if (line.status == PairStatus::kFailed || job == conditions.end() || job->second == line.conditions) {
    return true;
  }
  error = "'" + path + "' holds frame " + std::to_string(line.frame) + " judged with " +
          conditions_text(line.conditions) + ", and this run judges it with " + conditions_text(job->second) +
          "; nothing was added to it (resume with the same viewing conditions, or write to another file)";
  return false;
}

// What a batch reads: the list, the QC's limits, and every image or video its pairs name.
std::vector<std::string> batch_inputs(const BatchOptions& options, const std::vector<PairJob>& jobs) {
  std::vector<std::string> inputs{options.list};
  if (!options.conditions.qc_limits.empty()) inputs.push_back(options.conditions.qc_limits);
  for (const PairJob& job : jobs) {
    inputs.push_back(job.left);
    inputs.push_back(job.right);
  }
  return inputs;
}

// The result file and the report kept apart from the inputs and from each other.
bool outputs_apart(const BatchOptions& options, const std::vector<PairJob>& jobs, std::string& error) {
  std::vector<RequestedOutput> results;
  if (!options.out.empty()) results.push_back({"--out", options.out});
  std::vector<RequestedOutput> outputs = results;
  if (!options.report.empty()) {
    for (RequestedOutput& o : film_report_outputs("--report", options.report))
      outputs.push_back(std::move(o));
  }
  if (outputs.empty()) return true;
  const std::vector<std::string> inputs = batch_inputs(options, jobs);
  if (!outputs_kept_apart(outputs, inputs, error)) return false;
  return options.report.empty() ||
         clear_of_report_frames({"--report", options.report}, results, inputs, error);
}

}  // namespace

int run_batch(int argc, const char* const* argv) {
  catch_stop_requests();
  BatchOptions options;
  std::string error;
  std::vector<std::string> warnings;
  const bool parsed = parse_batch_command_line(argc, argv, options, error, &warnings);
  print_warnings(warnings);
  if (!parsed) {
    fail(error, kExitUsage);
    print_batch_usage();
    return kExitUsage;
  }
  std::vector<PairJob> jobs;
  const Status collected = collect_pair_jobs(options, jobs);
  if (!collected.ok) return fail(collected.message, exit_status_of(collected));
  if (!outputs_apart(options, jobs, error)) return fail(error, kExitUsage);
  QcLimits limits;
  const std::string& limits_file = options.conditions.qc_limits;
  if (!limits_file.empty() && !read_qc_limits(limits_file, limits, error)) return fail(error, kExitFailure);

  ResultFile output;
  std::vector<ResultLine> previous;
  std::unordered_map<std::string, LineConditions> job_conditions;
  for (const PairJob& job : jobs) job_conditions.emplace(pair_key(job), line_conditions(job.conditions));
  bool conditions_differ = false;
  auto check = [&](const ResultLine& line, std::string& why) {
    conditions_differ = !same_conditions(line, job_conditions, options.out, why);
    return !conditions_differ;
  };
  const bool opened = options.out.empty() ? output.open_standard_output(error)
                      : options.resume    ? output.resume(options.out, options.csv, check, previous, error)
                                          : output.create(options.out, error);
  if (!opened) return fail(error, conditions_differ ? kExitUsage : kExitFailure);
  FilmReport report;
  if (!options.report.empty() &&
      !open_film_report(options, limits, argc, argv, job_conditions, report, conditions_differ, error)) {
    return fail(error, conditions_differ ? kExitUsage : kExitFailure);
  }
  if (!divert_standard_output()) return fail("cannot send messages to standard error", kExitFailure);
  if (options.csv && output.empty() && !output.write_header(csv_header_line(), error))
    return fail(error, kExitFailure);

  // Pairs whose lines are in the file already count as they were judged then.
  std::unordered_map<std::string, PairStatus> written;
  for (const ResultLine& line : previous) written.emplace(line.key, line.status);
  if (options.resume && options.out.empty()) report_results(report, written);
  Tally tally;
  std::vector<const PairJob*> todo;
  for (const PairJob& job : jobs) {
    const auto found = written.find(pair_key(job));
    if (found == written.end()) {
      todo.push_back(&job);
    } else {
      tally.add(found->second);
    }
  }
  const long skipped = static_cast<long>(jobs.size() - todo.size());

  // One session for the run: the device is chosen once, and the workspace is kept while the geometry stays.
  Session session;
  if (!session.status().ok) return fail(session.status().message, kExitFailure);
  session.set_stop_flag(stop_flag());
  BatchProgress progress(static_cast<long>(todo.size()));
  progress.update(0);

  // The next pair's images are read while the current pair is judged.
  PairReader reader;
  auto read_next = [&reader, &todo](std::size_t i) {
    return std::async(std::launch::async, [&reader, job = todo[i]] { return reader.read(*job); });
  };
  // With --qc, the eyes of a sequence or a video are followed in time, frame after frame.
  EyeTiming timing;
  const bool timed = options.conditions.parallax.qc && options.list.empty();
  long last_frame = 0;
  const auto start = std::chrono::steady_clock::now();
  std::size_t judged = 0;
  std::future<LoadedPair> next;
  if (!todo.empty()) next = read_next(0);
  for (; judged < todo.size() && stop_requested() == 0; ++judged) {
    const auto pair_start = std::chrono::steady_clock::now();
    LoadedPair pair = next.get();
    if (judged + 1 < todo.size()) next = read_next(judged + 1);
    const PairJob& job = *todo[judged];
    PairOutcome outcome;
    outcome.error = pair.error;
    int timing_offset = 0;
    if (timed && (!pair.error.empty() || judged == 0 || job.frame != last_frame + 1)) timing.restart();
    last_frame = job.frame;
    if (pair.error.empty()) {
      outcome.width = pair.left.width;
      outcome.height = pair.left.height;
      // The eyes as read, before the judgement compensates the second.
      if (timed)
        timing_offset =
            timing.add(pair.left.rgb.data(), pair.right.rgb.data(), outcome.width, outcome.height);
      // A report's maps need the findings in full.
      const Keeping keeping =
          options.planes || !options.report.empty() ? Keeping::kEverything : Keeping::kVerdict;
      outcome.error =
          session.judge(pair.left, pair.right, job.conditions, limits, keeping, outcome.judgement).message;
      if (outcome.judgement.qc) add_eye_timing_finding(timing_offset, *outcome.judgement.qc);
    }
    // A pair the stop cut short gets no line; --resume judges it.
    if (!outcome.error.empty() && stop_requested() != 0) break;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pair_start).count();
    const std::string line = options.csv ? csv_result_line(job, outcome, seconds)
                                         : json_result_line(job, outcome, seconds, options.planes);
    if (!options.report.empty() && !report_pair(report, job, outcome, pair, seconds, error)) {
      progress.finish();
      return fail(error, kExitFailure);
    }
    if (!output.write(line, error)) {
      progress.finish();
      return fail(error, kExitFailure);
    }
    tally.add(status_of(outcome));
    progress.update(static_cast<long>(judged + 1));
  }
  if (next.valid()) next.wait();
  progress.finish();
  // A run stopped before its first pair was done leaves the earlier file as it was; the report says what
  // was judged, however little.
  if ((judged > 0 || stop_requested() == 0) && !output.finish(error)) return fail(error, kExitFailure);
  if (!options.report.empty() && !report.finish(error)) return fail(error, kExitFailure);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  print_summary(tally, skipped, static_cast<long>(judged), seconds, static_cast<long>(todo.size() - judged));
  if (stop_requested() != 0) return stopped_exit_status();
  return tally.of(PairStatus::kFailed) > 0 ? kExitFailure : kExitVerdict;
}

}  // namespace quorva
