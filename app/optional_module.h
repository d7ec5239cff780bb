// Parts of the program that need OpenImageIO live in modules of their own, loaded only when needed:
// OpenImageIO and the libraries it brings take hundreds of megabytes of address space before anything is
// judged, which a run on BMP files that asks for no picture should not pay for.
#pragma once

#include <string>

namespace quorva {

// The entry point `symbol` of the module file `file`, found through the run path of whoever loads it (the
// program's own folder; the tests' and the Python package's). The module is loaded once and kept for the
// rest of the process, as its libraries register work to do at exit. Null, with `why`, when it cannot be
// had.
void* module_entry(const char* file, const char* symbol, std::string& why);

}  // namespace quorva
