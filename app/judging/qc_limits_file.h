// `--qc-limits FILE`: the QC's limits from a JSON object of measures, each {"warning": W, "fault": F}
// (either may be left out to keep its default; "fault": null means never), named as in the documented
// table (quorvagpu/stereo_qc.h, the README).
#pragma once

#include <string>

#include "quorvagpu/stereo_qc.h"

namespace quorva {

// Reads the file over the defaults in `limits`. False, with `error` naming the file and the entry at fault,
// when it cannot be read, is not such an object, names an unknown measure, or gives a level that is not a
// finite number of 0 or more, or a warning above its fault.
bool read_qc_limits(const std::string& path, QcLimits& limits, std::string& error);

}  // namespace quorva
