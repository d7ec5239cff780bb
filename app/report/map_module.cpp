/*
 * Loads the OpenImageIO module only when a map is drawn and hands it the request, turning a failed
 * load into an error message.
 */
#include "report/map_module.h"

#include "oiio/oiio_module.h"

namespace quorva {

bool draw_map_pngs(const MapRequest& request, MapPictures& pictures, std::string& error) {
  std::string why;
  const OiioModule* module = oiio_module(why);
  if (module == nullptr) {
    error = "the map cannot be drawn: " + why;
    return false;
  }
  return module->draw_map(request, pictures, error);
}

}  // namespace quorva
