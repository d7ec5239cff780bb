#include "format_readers.h"

#include "optional_module.h"

namespace quorva {

const FormatReaders* format_readers(std::string& why) {
  static std::string failure;
  static const FormatReaders* const readers = []() -> const FormatReaders* {
    const auto entry = reinterpret_cast<const FormatReaders* (*)()>(
        module_entry("libquorva_formats.so", "quorva_format_readers", failure));
    return entry ? entry() : nullptr;
  }();
  if (!readers) why = "the image formats module cannot be loaded (" + failure + ")";
  return readers;
}

}  // namespace quorva
