// The options the checks run with, from the command line: every run judges with the same thresholds.
#pragma once

#include "quorvagpu/findings.h"
#include "run_parameters.h"

namespace quorva {

// The display's luminance, the sampling rate and the transform mode of `parameters`, with the method's
// fixed thresholds; `gather` keeps everything the checks find, for a report or a map.
inline CheckOptions check_options(const RunParameters& parameters, bool gather) {
  CheckOptions options;
  options.Highest_Lum = parameters.Highest_Lum;
  options.Sampe_rate = parameters.Sampe_rate;
  options.transform = parameters.mode;
  options.gather = gather;
  return options;
}

}  // namespace quorva
