// Runs a program and writes its peak resident memory, in KiB, to a file; exits as the program did.
//
//   measure_peak_memory <report-file> [--address-space BYTES] <program> [arguments...]
//
// With --address-space, the program runs under that address-space limit (RLIMIT_AS), as under `ulimit -v`.
//
// The kernel counts, in a child's peak, the memory of the process that started it when that process was
// the one to start the program. This small process stands in between, so that a large test or benchmark
// process does not inflate the figure.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure_peak_memory <report-file> <program> [arguments...]\n");
    return 125;
  }
  char** program = argv + 2;
  if (std::strcmp(program[0], "--address-space") == 0 && argc >= 5) {
    const rlim_t bytes = std::strtoull(program[1], nullptr, 10);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 125;
    program += 2;
  }
  pid_t pid = 0;
  if (posix_spawn(&pid, program[0], nullptr, nullptr, program, environ) != 0) {
    std::perror(program[0]);
    return 126;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 125;
  if (FILE* report = std::fopen(argv[1], "w")) {
    std::fprintf(report, "%ld\n", usage.ru_maxrss);
    std::fclose(report);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
