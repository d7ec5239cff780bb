// The report's account of the parallax-compensated mode: how the views were matched, the parallax found,
// the shares of pixels that could not be matched, and the windows flagged for excessive parallax or
// vertical misalignment. Present only in that mode, so that the report of a same-position run is unchanged.
#pragma once

#include "quorvagpu/judgement.h"
#include "report/findings_json.h"

namespace quorva {

Json parallax_json(const ParallaxReport& parallax);

}  // namespace quorva
