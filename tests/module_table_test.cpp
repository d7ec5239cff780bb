// Loading a module's table: the table of the program's own build is had, one stamped by another build is
// refused with a message, never called.
#include <gtest/gtest.h>

#include <string>

#include "oiio/optional_module.h"

namespace quorva {
namespace {

// One type per case: each table type is loaded once per process.
template <int Case>
struct Table {
  static constexpr unsigned kVersion = 3;
  ModuleStamp stamp;
  int (*answer)();
};

template <int Case>
std::string load(const char* symbol) {
  std::string why;
  const Table<Case>* table =
      module_table<Table<Case>>("libquorva_stamped_module.so", symbol, "the test module", why);
  if (table == nullptr) return why;
  return "answers " + std::to_string(table->answer());
}

TEST(ModuleTable, OnlyATableStampedByThisBuildIsHad) {
  const std::string bytes = std::to_string(sizeof(Table<0>));
  const std::string narrower = std::to_string(sizeof(Table<0>) - sizeof(void*));
  const std::string refused =
      "the test module cannot be loaded (libquorva_stamped_module.so is of another build: ";
  EXPECT_EQ(load<0>("stamped_as_built"), "answers 42");
  EXPECT_EQ(load<1>("stamped_older"), refused + "its table is version 2 of " + bytes +
                                          " bytes, this program reads version 3 of " + bytes + " bytes)");
  EXPECT_EQ(load<2>("stamped_narrower"), refused + "its table is version 3 of " + narrower +
                                             " bytes, this program reads version 3 of " + bytes + " bytes)");
  EXPECT_EQ(load<3>("no_such_entry").rfind("the test module cannot be loaded (", 0), 0u);
}

}  // namespace
}  // namespace quorva
