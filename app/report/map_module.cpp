#include "report/map_module.h"

#include "optional_module.h"

namespace quorva {

bool draw_map_png(const Findings& findings, const float* first, const float* second,
                  const ParallaxReport* parallax, std::string& png, std::string& error) {
  std::string why;
  const auto entry = reinterpret_cast<MapModuleEntry>(module_entry(QUORVA_MAP_MODULE, kMapModuleEntry, why));
  if (entry == nullptr) {
    error = "the map's drawing module could not be loaded: " + why;
    return false;
  }
  return entry(findings, first, second, parallax, png, error);
}

}  // namespace quorva
