// The findings a map draws on the first eye and a film's report lists: each a kind (finding_kinds.h), a
// short tag in plain words and the rectangles it covers in the user's image. The checks' findings are made
// here from what they found; other measures (QC) hand in a list of the same shape.
#pragma once

#include <string>
#include <vector>

#include "quorvagpu/findings.h"
#include "quorvagpu/judgement.h"
#include "quorvagpu/stereo_qc.h"
#include "report/user_frame.h"

namespace quorva {

struct MapFinding {
  std::string code;              // its kind: "colour", "contour", "parallax", "vertical", …
  std::string label;             // the tag drawn beside it: "colour +31 ΔE", "3 px low"
  double value = 0;              // how much, in the kind's unit: what "up to" speaks of
  bool near_miss = false;        // above half a limit but not over it: drawn quieter, decides nothing
  std::vector<PixelRect> rects;  // in the user's first image; a finding covers their union
};

// The findings of both checks, as gathered, and of the matching in the compensated mode (`parallax`, null
// without it): the colour check's flagged regions and its near misses, the contour check's flagged windows
// grouped where they overlap or touch, and the windows of excessive parallax and of vertical misalignment,
// grouped likewise, with those of a repetitive pattern as near misses. Findings first, the colour check's
// near misses last.
std::vector<MapFinding> check_findings(const Findings& findings, const ParallaxReport* parallax);

// Adds to `found` the QC pass's findings that lie somewhere in the picture of `width` × `height` pixels,
// each tagged in plain words; a finding of the whole picture (a rotation, a colour grade) is left to the
// banner, as are those the matching's windows and hatching show already (parallax, vertical offsets,
// unreliable matching). Warnings are drawn as near misses are, quieter than faults.
void append_qc_findings(const StereoQc& qc, int width, int height, std::vector<MapFinding>& found);

}  // namespace quorva
