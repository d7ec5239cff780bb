// The JSON report of one pair: the verdict, the inputs and conditions, the geometry and what each check
// found, where and why. One function from findings to a JSON value, so that a single report and a line of
// a batch are the same thing. Its fields are documented in the README; kReportVersion changes with them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "quorvagpu/findings.h"
#include "quorvagpu/judgement.h"
#include "quorvagpu/stereo_qc.h"

namespace quorva {

// Numbers are kept as float, the checks' type, so that each is written with the fewest digits that read
// back to the same float.
// Fields keep the order in which the report lists them.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

constexpr int kReportVersion = 2;

// What the findings do not know of the run.
struct RunContext {
  std::string first;  // the paths as given
  std::string second;
  int width = 0;  // of the user's images, as their files have them
  int height = 0;
  int display_resolution = 0;
  float ratio = 0.0f;
  std::string layout = "two files";  // where the eyes came from: two files, or the --layout of one file
  bool swapped = false;              // --swap: the file holds the right eye first
  // The compensated mode's findings; null in a same-position run. The checks' findings are then those of
  // the first eye and the compensated second eye, and the windows the matching flagged count in the verdict.
  const ParallaxReport* parallax = nullptr;
  const StereoQc* qc = nullptr;  // --qc: the QC pass's measures and findings, beside the verdict
};

Json findings_json(const Findings& findings, const RunContext& run);

}  // namespace quorva
