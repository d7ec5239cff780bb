/*
 * Hands out the reader table inside the OpenImageIO module, or null when it fails to load.
 */
#include "oiio/format_readers.h"

#include "oiio/oiio_module.h"

namespace quorva {

const FormatReaders* format_readers(std::string& why) {
  const OiioModule* module = oiio_module(why);
  return module ? &module->readers : nullptr;
}

}  // namespace quorva
