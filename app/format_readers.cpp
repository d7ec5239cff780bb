#include "format_readers.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace quorva {
namespace {

std::string program_folder() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return ".";
  const std::string program(path.data(), static_cast<std::size_t>(n));
  return program.substr(0, program.rfind('/'));
}

}  // namespace

const FormatReaders* format_readers(std::string& why) {
  static std::string failure;
  static const FormatReaders* const readers = []() -> const FormatReaders* {
    // Beside the program, else where the build put it (the tests run from another folder). Always a full
    // path: under the address sanitizer dlopen does not search the program's run path.
    void* module = dlopen((program_folder() + "/libquorva_formats.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) module = dlopen(QUORVA_FORMATS_MODULE, RTLD_NOW | RTLD_LOCAL);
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
