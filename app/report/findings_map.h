// The map: a picture a person reads at a glance. A banner across the top gives the verdict in words and
// colour and what decided it. Below, on the left, the first eye's image as the user's file shows it,
// dimmed, under a tint of the colour check's mean difference (quiet blue from half its threshold, yellow to
// red from the threshold on), with every finding outlined in its kind's colour and line style on a dark
// halo and tagged in plain words; on the right, the second eye with the same outlines. In the parallax-
// compensated mode the second eye is the compensated one, hatched where the matching is unreliable, and
// the parallax view and its legend lie below the two (parallax_view.h). A legend closes the picture. Text
// is sized from the picture, so that it stays readable when the map is fitted to a 1920 × 1080 screen.
#pragma once

#include <OpenImageIO/imagebuf.h>

#include <array>
#include <string>
#include <vector>

#include "quorvagpu/findings.h"
#include "quorvagpu/judgement.h"
#include "report/map_findings.h"
#include "report/verdict_summary.h"

namespace quorva {

// The tint colour (red, green, blue on 0–1) and its opacity for a mean difference `ratio` times the
// threshold; opacity 0 below half the threshold.
struct HeatColour {
  std::array<float, 3> rgb;
  float opacity;
};
HeatColour heat_colour(float ratio);

// What a map shows: the checks' findings as gathered, the float colour images they judged as the user gave
// them, the compensated mode's report (null without it), the verdict and the findings to draw
// (check_findings, and any others).
struct MapContent {
  const Findings& findings;
  const float* first;
  const float* second;
  const ParallaxReport* parallax;
  const VerdictSummary& verdict;
  const std::vector<MapFinding>& found;
};

// Twice the user's image wide; as high as it (twice in the compensated mode) plus the banner and the legend.
OIIO::ImageBuf draw_findings_map(const MapContent& content);

// The text size of a map of `width` × `height` pixels of views: what fitting it to a 1920 × 1080 screen
// leaves readable, and no less than 11 pixels.
int map_text_size(int width, int height);

// The map made about `width` pixels wide, each of its pixels the mean of a block of the map's: a film
// report's thumbnail.
OIIO::ImageBuf thumbnail(const OIIO::ImageBuf& map, int width);

// Encodes the map as an 8-bit PNG into `png`; `error` says why not.
bool encode_png(const OIIO::ImageBuf& map, std::string& png, std::string& error);

}  // namespace quorva
