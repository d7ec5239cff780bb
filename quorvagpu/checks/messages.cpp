/*
 * Formats a printf-style message onto a stream, doing nothing when the stream is null.
 */
#include "checks/messages.h"

#include <cstdarg>

namespace quorva {

void say(std::FILE* messages, const char* format, ...) {
  if (messages == nullptr) return;
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(messages, format, arguments);
  va_end(arguments);
}

}  // namespace quorva
