// Why the verdict is what it is, in one line of the text report: the check or finding that decided, how
// many windows it flagged, and the worst of them with its value against the threshold and its place in the
// user's first image ("the colour check flagged 3 windows; the worst: colour difference 31.2 against 25 at
// x 840 y 210 (window 56 x 56)").
#pragma once

#include <string>

#include "quorvagpu/findings.h"
#include "quorvagpu/judgement.h"

namespace quorva {

// `findings` as the checks keep them explained or gathered (judgement.h); `parallax`: how the views
// were matched and what the matching found, null when they were not.
std::string verdict_reason(const Findings& findings, const ParallaxReport* parallax);

}  // namespace quorva
