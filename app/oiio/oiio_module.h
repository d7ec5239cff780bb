// Everything that needs OpenImageIO (reading every format but BMP, writing the disparity map, drawing the
// findings map) lives in one module, libquorva_oiio.so beside the program, loaded the first time one of
// them is needed: OpenImageIO and the libraries it brings take hundreds of megabytes of address space before
// anything is judged, which a run on BMP files that asks for no picture should not pay for.
#pragma once

#include <string>

#include "oiio/disparity_writer_module.h"
#include "oiio/format_readers.h"
#include "oiio/optional_module.h"

namespace quorva {

// The map's drawing (report/map_module.h, where these types are).
struct MapRequest;
struct MapPictures;
// Draws the map (and its thumbnail when asked) as the bytes of PNG files; `error` says why not.
using MapDrawer = bool (*)(const MapRequest& request, MapPictures& pictures, std::string& error);

struct OiioModule {
  static constexpr unsigned kVersion = 3;  // raised whenever this table or a type it passes changes
  ModuleStamp stamp;
  FormatReaders readers;
  DisparityEncoder encode_disparity;
  MapDrawer draw_map;
};

// The module's table, loaded once; null, with `why` saying what failed, when the module cannot be loaded.
const OiioModule* oiio_module(std::string& why);

}  // namespace quorva

// The module's entry point, looked up by name.
extern "C" const quorva::OiioModule* quorva_oiio_module();
