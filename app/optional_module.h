// Parts of the program that need OpenImageIO live in modules of their own, loaded only when needed:
// OpenImageIO and the libraries it brings take hundreds of megabytes of address space before anything is
// judged, which a run on BMP files that asks for no picture should not pay for.
#pragma once

#include <string>

namespace quorva {

// The entry point `symbol` of the module file `file`, found beside the program or library this code is
// linked into (the program; the Python package's extension), else in the folder where the build put it (the
// tests). The module is loaded once and kept for the rest of the process, as its libraries register work to
// do at exit. Null, with the loader's reason in `why`, when it cannot be had.
void* module_entry(const char* file, const char* symbol, std::string& why);

// The table of functions that the entry point `symbol` of the module `file` returns, had once; null, with
// `why` saying that `what` cannot be loaded and the loader's reason, when it cannot be had. Each table type
// comes from one module.
template <typename Table>
const Table* module_table(const char* file, const char* symbol, const std::string& what, std::string& why) {
  static std::string failure;
  static const Table* const table = [&]() -> const Table* {
    const auto entry = reinterpret_cast<const Table* (*)()>(module_entry(file, symbol, failure));
    return entry ? entry() : nullptr;
  }();
  if (!table) why = what + " cannot be loaded (" + failure + ")";
  return table;
}

}  // namespace quorva
