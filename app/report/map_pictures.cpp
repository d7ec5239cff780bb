// The map's pictures, drawn in the OpenImageIO module (see map_module.h).
#include <OpenImageIO/imageio.h>

#include "report/findings_map.h"
#include "report/map_module.h"

namespace quorva {

bool draw_map_pictures(const MapRequest& request, MapPictures& pictures, std::string& error) {
  // OpenImageIO's pool hands each row of a PNG and each box to other threads: for pictures this size the
  // hand-overs cost more than the work, and far more on a busy machine.
  OIIO::attribute("threads", 1);
  const OIIO::ImageBuf map = draw_findings_map(
      {*request.findings, request.first, request.second, request.parallax, *request.verdict, *request.found});
  if (!encode_png(map, pictures.map, error)) return false;
  if (request.thumbnail_width <= 0) return true;
  return encode_png(thumbnail(map, request.thumbnail_width), pictures.thumbnail, error);
}

}  // namespace quorva
