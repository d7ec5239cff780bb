// The compensated mode of a run: the second eye matched to the first before the checks, and the
// findings of the matching in the text report.
#pragma once

#include <string>

#include "colour_image.h"
#include "judgement_conditions.h"
#include "quorvagpu/findings.h"
#include "quorvagpu/parallax.h"

namespace quorva {

// The matching's settings from the viewing conditions: the comfortable range in pixels
// (tan(comfort) · Display_Resolution · Ratio), a search twice as wide (within the image width), and the
// analysis window for the findings.
ParallaxSettings parallax_settings(const JudgementConditions& parameters, int windowsize, int width);

// Replaces the second eye `b` by its compensated form, matched to the first eye `a` along the rows of the
// images as the user gave them, before any turn to portrait. With `kept_second`, the second eye as it was
// is moved there. On failure `error` says why and `b` is as it was.
bool compensate_second_eye(const ColourImage& a, ColourImage& b, const ParallaxSettings& settings,
                           ParallaxFindings& findings, std::string& error,
                           ColourImage* kept_second = nullptr);

// Whether the findings alone make the pair one that cannot be fused.
inline bool parallax_fails(const ParallaxFindings& findings) {
  return !findings.excessive.empty() || !findings.vertical.empty();
}

// Whether a pair can be fused: the checks' findings, and the matching's (`parallax`, null when the views were
// not compensated). Every report and every front end decides the verdict here.
inline bool pair_can_form(const Findings& findings, const ParallaxFindings* parallax) {
  return findings.can_form() && !(parallax != nullptr && parallax_fails(*parallax));
}

// The lines of the text report that give the mode, the range found and the findings.
void print_parallax_findings(const ParallaxFindings& findings, const ParallaxSettings& settings,
                             const JudgementConditions& parameters);

}  // namespace quorva
