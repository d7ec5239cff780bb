// The kinds of finding a picture or a page shows, each with its plain name, its colour and its line style,
// so that the map, its legend and a film's report speak of them alike. The checks' own kinds are listed;
// any other code (a QC measure's) gets a colour and a style of its own from a second list.
#pragma once

#include <array>
#include <string>

namespace quorva {

enum class LineStyle { kSolid, kDashed, kDotted, kDashDot };

struct FindingKind {
  std::string code;  // as findings carry it: "colour", "contour", "parallax", "vertical", …
  std::string name;  // in plain words, for legends, filters and shots: "colour differs between the eyes"
  std::string unit;  // of a finding's value, for "up to": "ΔE", "windows", "°", "px"
  std::array<float, 3> rgb;  // red, green, blue on 0–1; bright, for a dark halo around it
  LineStyle style = LineStyle::kSolid;
};

// The kind of `code`. Codes the list does not know take the next colour and style of the second list, by
// the order in which they are first asked for, and their code as their name.
const FindingKind& finding_kind(const std::string& code);

// The colour as CSS writes it: "#rrggbb".
std::string css_colour(const std::array<float, 3>& rgb);

}  // namespace quorva
