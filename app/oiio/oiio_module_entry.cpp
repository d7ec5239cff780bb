// The OpenImageIO module's table (see oiio_module.h): the one symbol the module exports.
#include "oiio/oiio_image_reader.h"
#include "oiio/oiio_module.h"
#include "report/map_module.h"

// The name stays unmangled and exported so that module_entry can find it with dlsym; it returns
// the module's table of functions.
extern "C" __attribute__((visibility("default"))) const quorva::OiioModule* quorva_oiio_module() {
  // The stamp comes first, so module_table can refuse a table from another build. The members
  // follow OiioModule's order. The table is built once, on the first call.
  static const quorva::OiioModule module{quorva::stamp_of<quorva::OiioModule>(),
                                         {quorva::read_oiio_image, quorva::read_oiio_image_in_memory,
                                          quorva::holds_stereo_views, quorva::read_stereo_views},
                                         quorva::encode_disparity,
                                         quorva::draw_map_pictures};
  // The table is a function-local static, so the pointer stays valid for as long as the module
  // stays loaded.
  return &module;
}
