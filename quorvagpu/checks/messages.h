// The lines the library prints while it works (the device it chose, the window grid, a failed copy). The
// exports print them on standard output as the program always has; a session keeps quiet and reports
// failures in its status instead.
#pragma once

#include <cstdio>

namespace quorva {

// printf to `messages`; nothing when it is null.
void say(std::FILE* messages, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace quorva
