// The entry point of the map module (see map_module.h).
#include "report/findings_map.h"
#include "report/map_module.h"

extern "C" __attribute__((visibility("default"))) bool quorva_write_findings_map(
    const quorva::Findings& findings, const float* first, const float* second,
    const quorva::ParallaxReport* parallax, std::string& png, std::string& error) {
  return quorva::encode_png(quorva::draw_findings_map(findings, first, second, parallax), png, error);
}

// The signature the program looks up.
static_assert(std::is_same_v<decltype(&quorva_write_findings_map), quorva::MapModuleEntry>);
