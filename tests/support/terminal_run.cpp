/*
 * Runs the program as a child on a new pseudo-terminal, so it sees a terminal on its standard
 * streams. The parent reads the terminal until reading ends, then reaps the child for its exit
 * status.
 */
#include "support/terminal_run.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace quorva::test {

TerminalRun run_quorva_on_terminal(const std::vector<std::string>& arguments,
                                   const std::string& working_dir) {
  // argv[0] is the executable's path. `all` owns the strings that argv points into and must
  // outlive the exec.
  std::vector<std::string> all{QUORVA_EXECUTABLE};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    // A failed chdir or execv ends the child with status 127.
    if (chdir(working_dir.c_str()) == 0) execv(QUORVA_EXECUTABLE, argv.data());
    _exit(127);
  }
  TerminalRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n > 0) {
      run.shown.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the program has closed the terminal (EIO once it has ended)
    }
  }
  // Closed before waitpid, once all output has been read.
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal death is reported as 128 + signal, as in wait_for_exit.
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace quorva::test
