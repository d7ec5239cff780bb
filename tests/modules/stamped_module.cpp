// A module that hands out one table under three stamps: as the program's build has it, from an older
// version, and of another size, for the loader's check that a module is of the program's own build.
#include "oiio/optional_module.h"

namespace {

struct Table {
  quorva::ModuleStamp stamp;
  int (*answer)();
};

int answer() { return 42; }

}  // namespace

extern "C" __attribute__((visibility("default"))) const Table* stamped_as_built() {
  static const Table table{{3, sizeof(Table)}, answer};
  return &table;
}

extern "C" __attribute__((visibility("default"))) const Table* stamped_older() {
  static const Table table{{2, sizeof(Table)}, answer};
  return &table;
}

extern "C" __attribute__((visibility("default"))) const Table* stamped_narrower() {
  static const Table table{{3, sizeof(Table) - sizeof(void*)}, answer};
  return &table;
}
