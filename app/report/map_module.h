// The map is drawn by the OpenImageIO module (oiio_module.h), loaded only when a map is asked for.
#pragma once

#include <string>
#include <vector>

#include "quorvagpu/findings.h"
#include "quorvagpu/judgement.h"
#include "report/map_findings.h"
#include "report/verdict_summary.h"

namespace quorva {

// A map to draw (see findings_map.h): the checks' findings as gathered, the float colour images judged, as
// the user gave them, the compensated mode's report (null without it), the verdict and the findings to draw;
// a thumbnail's width, or 0 for none.
struct MapRequest {
  const Findings* findings = nullptr;
  const float* first = nullptr;
  const float* second = nullptr;
  const ParallaxReport* parallax = nullptr;
  const VerdictSummary* verdict = nullptr;
  const std::vector<MapFinding>* found = nullptr;
  int thumbnail_width = 0;
};

// The map's (and the thumbnail's) PNG bytes, handed to the one writer of outputs (output_file.h).
struct MapPictures {
  std::string map;
  std::string thumbnail;
};

// The module's drawer.
bool draw_map_pictures(const MapRequest& request, MapPictures& pictures, std::string& error);

// Loads the module and draws the map (and its thumbnail when asked) as the bytes of PNG files; `error` says
// why not.
bool draw_map_pngs(const MapRequest& request, MapPictures& pictures, std::string& error);

}  // namespace quorva
