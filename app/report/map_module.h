// The map is drawn by a module of its own (libquorva_map.so beside the program), loaded only when a map is
// asked for: OpenImageIO and the libraries it brings would otherwise be loaded by every run, and they take
// hundreds of megabytes of address space before anything is judged.
#pragma once

#include <string>

#include "quorvagpu/findings.h"
#include "report/parallax_report.h"

namespace quorva {

// The module's entry point, looked up by this name.
using MapModuleEntry = bool (*)(const Findings& findings, const float* first, const float* second,
                                const ParallaxReport* parallax, std::string& png, std::string& error);
constexpr const char* kMapModuleEntry = "quorva_write_findings_map";

// Loads the module and draws the map of the findings (see findings_map.h) as the bytes of a PNG file;
// `error` says why not. `parallax`: the compensated mode's findings, null without it.
bool draw_map_png(const Findings& findings, const float* first, const float* second,
                  const ParallaxReport* parallax, std::string& png, std::string& error);

}  // namespace quorva
