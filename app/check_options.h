// The options the checks run with, from the conditions of the judgement: every run judges with the same
// thresholds.
#pragma once

#include "judgement_conditions.h"
#include "quorvagpu/findings.h"

namespace quorva {

// What the checks keep beyond the verdict.
enum class Keeping {
  kVerdict,     // the counts: a batch's line
  kReasons,     // and what decided, for the text report's reasons
  kEverything,  // every window's findings and the planes: a report, a map, Python
};

// The display's luminance, the sampling rate and the transform mode of `parameters`, with the method's
// fixed thresholds, keeping what `keeping` says.
inline CheckOptions check_options(const JudgementConditions& parameters, Keeping keeping) {
  CheckOptions options;
  options.Highest_Lum = parameters.Highest_Lum;
  options.Sampe_rate = parameters.Sampe_rate;
  options.transform = parameters.mode;
  options.gather = keeping == Keeping::kEverything;
  options.explain = keeping == Keeping::kReasons;
  return options;
}

}  // namespace quorva
