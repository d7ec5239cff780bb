// Runs the built QUORVA program as a separate process and collects what it printed and how it ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorva::test {

struct ProgramRun {
  int exit_status = -1;
  std::string out;
  std::string err;
  long peak_rss_kib = 0;  // the process's peak resident memory
};

// What a run is limited to; zero and empty mean as the test process itself.
struct ProgramLimits {
  std::uint64_t address_space_bytes = 0;  // RLIMIT_AS, as `ulimit -v` sets it
  std::vector<std::string> environment;   // NAME=VALUE entries added to the test's environment
};

// Runs QUORVA with `arguments` in the folder `working_dir`.
ProgramRun run_quorva(const std::vector<std::string>& arguments, const std::string& working_dir,
                      const ProgramLimits& limits = {});

// Starts QUORVA itself, without waiting for it, with its standard output and error going to the files
// given; for tests that signal it. Returns its process id.
int start_quorva(const std::vector<std::string>& arguments, const std::string& working_dir,
                 const std::string& out_path, const std::string& err_path);
// Waits for a process started above: its exit status, or 128 + the signal that ended it.
int wait_for_exit(int pid);
// The same, waiting at most `seconds`: a process still running then is killed, and -1 returned.
int wait_for_exit_within(int pid, int seconds);

}  // namespace quorva::test
