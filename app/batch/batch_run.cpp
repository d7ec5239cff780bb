#include "batch/batch_run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <unordered_map>
#include <vector>

#include "assessment_run.h"
#include "batch/batch_options.h"
#include "batch/batch_progress.h"
#include "batch/pair_jobs.h"
#include "batch/pair_reader.h"
#include "batch/result_file.h"
#include "batch/stop_request.h"
#include "pair_judge.h"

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
  if (left_out > 0) std::fprintf(stderr, "stopped with %ld pairs left; --resume goes on\n", left_out);
}

}  // namespace

int run_batch(int argc, const char* const* argv) {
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
  const JobsFault fault = collect_pair_jobs(options, jobs, error);
  if (fault != JobsFault::kNone) return fail(error, fault == JobsFault::kUsage ? kExitUsage : kExitFailure);

  ResultFile output;
  std::vector<ResultLine> previous;
  const bool opened = options.out.empty() ? output.open_standard_output(error)
                      : options.resume    ? output.resume(options.out, options.csv, previous, error)
                                          : output.create(options.out, error);
  if (!opened) return fail(error, kExitFailure);
  if (!divert_standard_output()) return fail("cannot send messages to standard error", kExitFailure);
  if (options.csv && output.empty() && !output.write(csv_header_line())) {
    return fail("cannot write '" + options.out + "': " + std::strerror(errno), kExitFailure);
  }

  // Pairs whose lines are in the file already count as they were judged then.
  std::unordered_map<std::string, PairStatus> written;
  for (const ResultLine& line : previous) written.emplace(line.key, line.status);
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
  JudgeSteps steps;
  catch_stop_requests();
  BatchProgress progress(static_cast<long>(todo.size()));
  progress.update(0);

  // The next pair's images are read while the current pair is judged.
  PairReader reader;
  auto read_next = [&reader, &todo](std::size_t i) {
    return std::async(std::launch::async, [&reader, job = todo[i]] { return reader.read(*job); });
  };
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
    if (pair.error.empty()) {
      outcome.width = pair.left.width;
      outcome.height = pair.left.height;
      outcome.error =
          judge_pair(session, pair.left, pair.right, job.conditions, options.planes, steps, outcome.findings)
              .message;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pair_start).count();
    const std::string line = options.csv ? csv_result_line(job, outcome, seconds)
                                         : json_result_line(job, outcome, seconds, options.planes);
    if (!output.write(line)) {
      progress.finish();
      const std::string where = options.out.empty() ? "standard output" : "'" + options.out + "'";
      return fail("cannot write to " + where + ": " + std::strerror(errno), kExitFailure);
    }
    tally.add(status_of(outcome));
    progress.update(static_cast<long>(judged + 1));
  }
  if (next.valid()) next.wait();
  progress.finish();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  print_summary(tally, skipped, static_cast<long>(judged), seconds, static_cast<long>(todo.size() - judged));
  if (stop_requested() != 0) return 128 + stop_requested();
  return tally.of(PairStatus::kFailed) > 0 ? kExitFailure : kExitVerdict;
}

}  // namespace quorva
