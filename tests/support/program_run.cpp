/*
 * Starts the program under test with posix_spawn, with its output redirected to files, and waits
 * for it. run_quorva puts measure_peak_memory between the test and the program, passing an
 * address-space limit when one is set. It then reads back the exit status, peak memory, standard
 * output and standard error. start_quorva and the wait functions let a test start the program
 * directly and wait with or without a deadline.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

namespace quorva::test {
namespace {

// Returns empty text when the file cannot be opened.
std::string slurp(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// Starts `program` with the arguments after it in `all`, in `working_dir`, standard input from /dev/null,
// with `environment` before the test's own.
int spawn(const char* program, std::vector<std::string> all, const std::string& working_dir,
          const std::string& out_path, const std::string& err_path,
          std::vector<std::string> environment = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // These opens run before the chdir below, so out_path and err_path, if relative, name files in
  // the test's own folder.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
  std::vector<char*> argv;
  // all is taken by value so that its strings give the non-const char* that posix_spawn wants;
  // they live until the call returns.
  argv.reserve(all.size() + 1);
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error(std::string("cannot start ") + program);
  return pid;
}

}  // namespace

int start_quorva(const std::vector<std::string>& arguments, const std::string& working_dir,
                 const std::string& out_path, const std::string& err_path) {
  std::vector<std::string> all{QUORVA_EXECUTABLE};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return spawn(QUORVA_EXECUTABLE, all, working_dir, out_path, err_path);
}

namespace {
// A death by signal reads as 128 plus the signal's number, as shells report it: SIGKILL gives 137.
int exit_status_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }
}  // namespace

int wait_for_exit(int pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return exit_status_of(status);
}

int wait_for_exit_within(int pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  // Polls every 10 ms. Past the deadline the child is killed and reaped, and -1 sets this outcome
  // apart from any exit status.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return exit_status_of(status);
}

ProgramRun run_quorva(const std::vector<std::string>& arguments, const std::string& working_dir,
                      const ProgramLimits& limits) {
  // Output goes to files in a folder of its own, so that the working folder only holds what QUORVA writes.
  TempDir capture;
  const std::string out_path = capture.file("stdout");
  const std::string err_path = capture.file("stderr");
  const std::string peak_path = capture.file("peak_rss_kib");

  std::vector<std::string> all{MEASURE_PEAK_MEMORY, peak_path};
  if (limits.address_space_bytes != 0) {
    all.push_back("--address-space");
    all.push_back(std::to_string(limits.address_space_bytes));
  }
  all.push_back(QUORVA_EXECUTABLE);
  all.insert(all.end(), arguments.begin(), arguments.end());
  // The working folder and environment pass from measure_peak_memory to the program, whose exit
  // status it returns as its own.
  const int pid = spawn(MEASURE_PEAK_MEMORY, all, working_dir, out_path, err_path, limits.environment);

  ProgramRun run;
  run.exit_status = wait_for_exit(pid);
  // When no report was written, the empty text reads as 0.
  run.peak_rss_kib = std::strtol(slurp(peak_path).c_str(), nullptr, 10);
  run.out = slurp(out_path);
  run.err = slurp(err_path);
  return run;
}

}  // namespace quorva::test
