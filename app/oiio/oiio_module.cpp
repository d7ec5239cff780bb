/*
 * Fetches the OpenImageIO module's table by its entry point, quorva_oiio_module.
 */
#include "oiio/oiio_module.h"

namespace quorva {

const OiioModule* oiio_module(std::string& why) {
  return module_table<OiioModule>(QUORVA_OIIO_MODULE, "quorva_oiio_module", "the OpenImageIO module", why);
}

}  // namespace quorva
