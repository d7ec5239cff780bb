// What the library has to say while it works reaches its caller through a sink the caller gives; the
// library writes to no stream of its own accord.
#pragma once

#include "quorvagpu/quorvagpu.h"

namespace quorva {

enum class MessageKind {
  // A line the program has always printed on standard output: the device, the window grid, a failed copy.
  progress,
  // Why something failed, a whole line in the program's words ("QUORVA: ...").
  failure,
};

struct MessageSink {
  // Called with each line, newline included; null sends the lines nowhere.
  void (*write)(void* context, MessageKind kind, const char* line) = nullptr;
  void* context = nullptr;
};

// Progress on standard output; a failure on standard error once standard output is flushed, so that the two
// read in the order they were said.
QUORVAGPU_API MessageSink standard_streams();

// Where the messages that belong to no session go: the device's and the thread pool's failures, and
// everything the exported functions say. The standard streams, as the exports have always printed, until a
// caller sets another sink.
QUORVAGPU_API void set_library_messages(MessageSink sink);

}  // namespace quorva
