// The entry point of the map module (see map_module.h).
#include <OpenImageIO/imageio.h>

#include "report/findings_map.h"
#include "report/map_module.h"

extern "C" __attribute__((visibility("default"))) bool quorva_draw_findings_map(
    const quorva::MapRequest& request, quorva::MapPictures& pictures, std::string& error) {
  // OpenImageIO's pool hands each row of a PNG and each box to other threads: for pictures this size the
  // hand-overs cost more than the work, and far more on a busy machine.
  OIIO::attribute("threads", 1);
  const OIIO::ImageBuf map = quorva::draw_findings_map(
      {*request.findings, request.first, request.second, request.parallax, *request.verdict, *request.found});
  if (!quorva::encode_png(map, pictures.map, error)) return false;
  if (request.thumbnail_width <= 0) return true;
  return quorva::encode_png(quorva::thumbnail(map, request.thumbnail_width), pictures.thumbnail, error);
}

// The signature the program looks up.
static_assert(std::is_same_v<decltype(&quorva_draw_findings_map), quorva::MapModuleEntry>);
