// The outputs of a run kept apart from its inputs and from one another, checked before any work is done:
// an output that is one of the inputs would destroy it, and two outputs at one file would leave only the
// last. Files are compared as the system knows them (device and inode, links followed), not by spelling.
#pragma once

#include <string>
#include <vector>

namespace quorva {

struct RequestedOutput {
  std::string option;  // as the user wrote it: "--json", "--out", …
  std::string path;    // "-" for standard output
};

// False, with `error` naming both paths, when an output is one of `inputs` or shares its file with another
// output. Writing to the null device twice is allowed: nothing of either is kept there. An output whose path
// leads nowhere is left for its opening to report.
bool outputs_kept_apart(const std::vector<RequestedOutput>& outputs, const std::vector<std::string>& inputs,
                        std::string& error);

}  // namespace quorva
