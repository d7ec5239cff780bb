// Runs the built QUORVA program on a pseudo-terminal, as a user at a terminal runs it, and collects what
// the terminal showed.
#pragma once

#include <string>
#include <vector>

namespace quorva::test {

struct TerminalRun {
  int exit_status = -1;
  std::string shown;  // everything written to the terminal, standard output and error together
};

TerminalRun run_quorva_on_terminal(const std::vector<std::string>& arguments, const std::string& working_dir);

}  // namespace quorva::test
