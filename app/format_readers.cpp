/*
 * Gets the OpenImageIO readers' table from the image formats module, by its entry's name.
 */
#include "format_readers.h"

#include "optional_module.h"

namespace quorva {

const FormatReaders* format_readers(std::string& why) {
  return module_table<FormatReaders>("libquorva_formats.so", "quorva_format_readers",
                                     "the image formats module", why);
}

}  // namespace quorva
