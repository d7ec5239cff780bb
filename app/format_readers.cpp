#include "format_readers.h"

#include <dlfcn.h>

namespace quorva {

const FormatReaders* format_readers(std::string& why) {
  static std::string failure;
  static const FormatReaders* const readers = []() -> const FormatReaders* {
    // Found through the run path of the program (its own folder) or of the tests.
    void* module = dlopen("libquorva_formats.so", RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        module ? reinterpret_cast<const FormatReaders* (*)()>(dlsym(module, "quorva_format_readers"))
               : nullptr;
    if (!entry) {
      const char* message = dlerror();
      failure = message ? message : "no entry point";
      return nullptr;
    }
    return entry();
  }();
  if (!readers) why = "the image formats module cannot be loaded (" + failure + ")";
  return readers;
}

}  // namespace quorva
