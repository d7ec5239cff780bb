#include <cstdio>
#include <new>

#include "assessment_run.h"
#include "batch/batch_options.h"
#include "batch/batch_run.h"

int main(int argc, char** argv) {
  // Memory the estimate did not foresee still ends in a message, never in an abort.
  try {
    if (quorva::is_batch_command_line(argc, argv)) return quorva::run_batch(argc, argv);
    return quorva::run_assessment(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fputs("QUORVA: out of memory; no verdict\n", stderr);
    return quorva::kExitFailure;
  }
}
