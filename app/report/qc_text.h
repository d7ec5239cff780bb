// The QC pass in the text report: a short block after the parallax lines, its measures and one line for
// each finding with its correction.
#pragma once

#include "quorvagpu/stereo_qc.h"

namespace quorva {

void print_qc_block(const StereoQc& qc);

}  // namespace quorva
