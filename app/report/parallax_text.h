// The compensated mode's lines in the text report.
#pragma once

#include "quorvagpu/judgement.h"

namespace quorva {

// The lines of the text report that give the mode, the range found and the findings.
void print_parallax_findings(const ParallaxReport& report);

}  // namespace quorva
