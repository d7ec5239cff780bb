// The entry point of the map module (see map_module.h).
#include <OpenImageIO/imagebufalgo.h>

#include "report/findings_map.h"
#include "report/map_module.h"

extern "C" __attribute__((visibility("default"))) bool quorva_write_findings_map(
    const quorva::MapRequest& request, std::string& error) {
  const OIIO::ImageBuf map = quorva::draw_findings_map(
      {*request.findings, request.first, request.second, request.parallax, *request.verdict, *request.found});
  if (!quorva::write_png(map, request.path, error)) return false;
  if (request.thumbnail_path.empty()) return true;
  const int width = request.thumbnail_width;
  const int height = std::max(1, map.spec().height * width / std::max(1, map.spec().width));
  const OIIO::ImageBuf thumbnail =
      OIIO::ImageBufAlgo::resize(map, "", 0, OIIO::ROI(0, width, 0, height, 0, 1, 0, 3));
  return quorva::write_png(thumbnail, request.thumbnail_path, error);
}

// The signature the program looks up.
static_assert(std::is_same_v<decltype(&quorva_write_findings_map), quorva::MapModuleEntry>);
