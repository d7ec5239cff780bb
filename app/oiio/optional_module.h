// Parts of the program that need OpenImageIO live in modules of their own, loaded only when needed:
// OpenImageIO and the libraries it brings take hundreds of megabytes of address space before anything is
// judged, which a run on BMP files that asks for no picture should not pay for.
#pragma once

#include <cstddef>
#include <string>

namespace quorva {

// The first member of every module's table: the table's version and size as the module was built, so that a
// module left from another build is refused rather than called through a table of another shape.
struct ModuleStamp {
  unsigned version = 0;
  std::size_t table_bytes = 0;
};

// The stamp a module puts first in its table.
template <typename Table>
constexpr ModuleStamp stamp_of() {
  return {Table::kVersion, sizeof(Table)};
}

// The entry point `symbol` of the module file `file`, found beside the program or library this code is
// linked into (the program; the Python package's extension), else in the folder where the build put it (the
// tests). The module is loaded once and kept for the rest of the process, as its libraries register work to
// do at exit. Null, with the loader's reason in `why`, when it cannot be had.
void* module_entry(const char* file, const char* symbol, std::string& why);

// The table of functions that the entry point `symbol` of the module `file` returns, had once; null, with
// `why` saying that `what` cannot be loaded and the loader's reason, when it cannot be had or is not of this
// build's version and size (Table::kVersion). Each table type comes from one module.
template <typename Table>
const Table* module_table(const char* file, const char* symbol, const std::string& what, std::string& why) {
  static std::string failure;
  static const Table* const table = [&]() -> const Table* {
    const auto entry = reinterpret_cast<const Table* (*)()>(module_entry(file, symbol, failure));
    const Table* got = entry ? entry() : nullptr;
    if (got && (got->stamp.version != Table::kVersion || got->stamp.table_bytes != sizeof(Table))) {
      failure = std::string(file) + " is of another build: its table is version " +
                std::to_string(got->stamp.version) + " of " + std::to_string(got->stamp.table_bytes) +
                " bytes, this program reads version " + std::to_string(Table::kVersion) + " of " +
                std::to_string(sizeof(Table)) + " bytes";
      return nullptr;
    }
    return got;
  }();
  if (!table) why = what + " cannot be loaded (" + failure + ")";
  return table;
}

}  // namespace quorva
