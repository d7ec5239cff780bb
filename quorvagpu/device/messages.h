// The library's own side of its messages: saying a line to a sink, and the sink of the messages that belong
// to no session.
#pragma once

#include "quorvagpu/messages.h"

namespace quorva {

// Format as printf does and hand the line to `sink` as progress or as a failure; nothing when the sink is
// empty.
void say(const MessageSink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
void say_failure(const MessageSink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A sink that hands every line on to the sink set_library_messages last set, whenever it is set.
MessageSink library_messages();

}  // namespace quorva
