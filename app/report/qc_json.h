// The "qc" part of the JSON report: the QC pass's measures and findings (fields in the README).
#pragma once

#include "quorvagpu/stereo_qc.h"
#include "report/findings_json.h"

namespace quorva {

Json qc_json(const StereoQc& qc);

}  // namespace quorva
