#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "cli/assessment_run.h"

namespace {

// A report that did not reach standard output (a full disk, a closed pipe) is a failure, not a verdict.
int after_standard_output(int status) {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  const int why = errno;
  std::fprintf(stderr, "QUORVA: cannot write to standard output%s%s\n", why != 0 ? ": " : "",
               why != 0 ? std::strerror(why) : "");
  return status == quorva::kExitVerdict ? quorva::kExitFailure : status;
}

}  // namespace

int main(int argc, char** argv) {
  // A file that may grow no more (`ulimit -f`) fails the write that reaches the limit, with a message,
  // instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // Memory the estimate did not foresee still ends in a message, never in an abort.
  try {
    // A batch writes its result lines itself and reports a failed one; its standard output is standard error.
    if (quorva::is_batch_command_line(argc, argv)) return quorva::run_batch(argc, argv);
    return after_standard_output(quorva::run_assessment(argc, argv));
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fputs("QUORVA: out of memory; no verdict\n", stderr);
    return quorva::kExitFailure;
  }
}
