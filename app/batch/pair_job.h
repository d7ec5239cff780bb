// One pair of a batch run: where its two images come from and the viewing conditions it is judged under.
#pragma once

#include <string>

#include "run_parameters.h"

namespace quorva {

struct PairJob {
  long frame = 0;  // the frame number of a sequence, or the line of the pair in a list
  std::string left;
  std::string right;
  RunParameters conditions;
};

// Why the pairs of a run could not be gathered: a malformed command line or list (a usage error), or a list
// that cannot be read at all.
enum class JobsFault { kNone, kUsage, kInput };

}  // namespace quorva
