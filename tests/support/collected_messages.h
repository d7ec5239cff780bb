// A message sink that keeps what the library says, line by line, for a test to read.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "quorvagpu/messages.h"

namespace quorva::test {

struct CollectedMessages {
  std::vector<std::pair<MessageKind, std::string>> lines;

  MessageSink sink() {
    return {[](void* context, MessageKind kind, const char* line) {
              static_cast<CollectedMessages*>(context)->lines.emplace_back(kind, line);
            },
            this};
  }
};

}  // namespace quorva::test
