// How the library's entry points fail: one type, with the reason in words.
#pragma once

#include <string>
#include <utility>

namespace quorva {

// A failure is never a verdict: no device, no memory, a copy that failed, arguments that make no sense.
struct Status {
  bool ok = true;
  std::string message;   // why not, when not ok
  bool stopped = false;  // not ok because a stop flag was set, not by a fault
  bool refused =
      false;  // not ok because nothing can be judged under the conditions asked: the caller's fault
};

// A failure, saying why.
inline Status failed(std::string message) { return {false, std::move(message)}; }

// A refusal of the conditions asked, saying why.
inline Status refused(std::string message) { return {false, std::move(message), false, true}; }

// The failure of work that a stop flag ended.
inline Status stopped_on_request() { return {false, "stopped on request", true}; }

}  // namespace quorva
