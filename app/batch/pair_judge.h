// Judges the pairs of a batch in one session of the library: one device, and one workspace that is rebuilt
// only when the size of the images or the viewing conditions call for another geometry.
#pragma once

#include <string>

#include "batch/pair_reader.h"
#include "quorvagpu/findings.h"
#include "run_parameters.h"

namespace quorva {

struct PairOutcome {
  std::string error;  // why there is no verdict; empty after a verdict
  Findings findings;
};

class PairJudge {
 public:
  // Whether the session found a device that can run the checks, and why not.
  const Status& status() const { return session_.status(); }
  // Judges one pair; landscape images are transposed in place. A pair for which the memory left does not
  // suffice fails alone. `gather` keeps everything the checks find, for a full report.
  PairOutcome judge(LoadedPair& pair, const RunParameters& conditions, bool gather = false);

 private:
  Session session_;
};

}  // namespace quorva
