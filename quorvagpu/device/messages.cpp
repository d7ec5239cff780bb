/*
 * Formats messages by printf rules and hands each finished line to a MessageSink, a write function
 * plus its context. library_messages returns a sink that looks up the process-wide sink at each
 * write, so holders follow later set_library_messages calls. That sink starts as standard_streams:
 * progress to stdout, failures to stderr.
 */
#include "device/messages.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace quorva {
namespace {

void write_to_standard_streams(void*, MessageKind kind, const char* line) {
  if (kind == MessageKind::failure) {
    // Flushing first keeps earlier progress ahead of the failure when both streams reach one
    // terminal.
    std::fflush(stdout);
    std::fputs(line, stderr);
  } else {
    std::fputs(line, stdout);
  }
}

MessageSink& library_sink() {
  static MessageSink sink = standard_streams();
  return sink;
}

void write_to_library_sink(void*, MessageKind kind, const char* line) {
  const MessageSink& sink = library_sink();
  // A sink set with a null write silences library messages.
  if (sink.write != nullptr) sink.write(sink.context, kind, line);
}

void write_formatted(const MessageSink& sink, MessageKind kind, const char* format, std::va_list arguments) {
  if (sink.write == nullptr) return;
  std::va_list measuring;
  // vsnprintf consumes its va_list, so the length is measured on a copy, leaving the original for
  // the second pass; a length of 11 gives a 12-char buffer for the terminator.
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  // An encoding error drops the line.
  if (length < 0) return;
  std::vector<char> line(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(line.data(), line.size(), format, arguments);
  sink.write(sink.context, kind, line.data());
}

}  // namespace

MessageSink standard_streams() { return {write_to_standard_streams, nullptr}; }

void set_library_messages(MessageSink sink) { library_sink() = sink; }

MessageSink library_messages() { return {write_to_library_sink, nullptr}; }

void say(const MessageSink& sink, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  write_formatted(sink, MessageKind::progress, format, arguments);
  va_end(arguments);
}

void say_failure(const MessageSink& sink, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  write_formatted(sink, MessageKind::failure, format, arguments);
  va_end(arguments);
}

}  // namespace quorva
