// The entry point of the map module (see map_module.h).
#include <OpenImageIO/imageio.h>

#include "report/findings_map.h"
#include "report/map_module.h"

extern "C" __attribute__((visibility("default"))) bool quorva_write_findings_map(
    const quorva::MapRequest& request, std::string& error) {
  // OpenImageIO's pool hands each row of a PNG and each box to other threads: for pictures this size the
  // hand-overs cost more than the work, and far more on a busy machine.
  OIIO::attribute("threads", 1);
  const OIIO::ImageBuf map = quorva::draw_findings_map(
      {*request.findings, request.first, request.second, request.parallax, *request.verdict, *request.found});
  if (!quorva::write_png(map, request.path, error)) return false;
  if (request.thumbnail_path.empty()) return true;
  return quorva::write_png(quorva::thumbnail(map, request.thumbnail_width), request.thumbnail_path, error);
}

// The signature the program looks up.
static_assert(std::is_same_v<decltype(&quorva_write_findings_map), quorva::MapModuleEntry>);
