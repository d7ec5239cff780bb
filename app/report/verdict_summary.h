// The verdict in words and what decided it, for the map's banner and a film's report. The rule is the
// program's: the colour check first, then the contour check, then (compensated mode) the matching's windows.
#pragma once

#include <string>
#include <vector>

#include "quorvagpu/findings.h"
#include "quorvagpu/parallax.h"
#include "quorvagpu/stereo_qc.h"
#include "report/map_findings.h"

namespace quorva {

struct VerdictSummary {
  bool can_form = true;
  std::string verdict;     // "can form a comfortable single vision" or "can NOT form …"
  std::string decided_by;  // "decided by the colour check: 2 areas differ by more than 25 ΔE (up to 31)"
  std::string also;        // what else was found, in plain words; empty when nothing
  std::string qc;          // with --qc: "stereo QC faults: …; warnings: …", or "stereo QC: pass"
};

// "1 window", "3 windows": `n` with the word `one` or `many` after it.
std::string counted(long n, const std::string& one, const std::string& many);

// The code of the finding that decided a "can NOT form" ("colour", "contour", "parallax", "vertical"), or
// empty when the pair can form. `parallax`: what the matching found, null without it.
std::string deciding_code(const Findings& f, const ParallaxFindings* parallax);

// `parallax`: what the matching found in the compensated mode, null without it; `found`: the findings
// drawn (check_findings and any others); `qc`: the QC pass, null without it. The QC's findings are named
// in `qc`, not in `also`.
VerdictSummary summarise_verdict(const Findings& findings, const ParallaxFindings* parallax,
                                 const std::vector<MapFinding>& found, const StereoQc* qc = nullptr);

}  // namespace quorva
