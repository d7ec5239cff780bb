#include "judging/pair_admission.h"

#include "judging/exit_status.h"
#include "judging/memory_budget.h"

namespace quorva {

PairFault fault_of(const Status& status) {
  if (status.ok) return {};
  return {status.refused ? kExitUsage : kExitFailure, status.message};
}

PairFault admit_pair(std::int64_t width, std::int64_t height, const JudgementOptions& options,
                     std::uint64_t reading_bytes, std::uint64_t held_bytes) {
  const PairFault window = fault_of(admit_window(width, height, options));
  if (!window.ok()) return window;
  const std::string shortfall = memory_shortfall(width, height, options, reading_bytes, held_bytes);
  if (!shortfall.empty()) return {kExitFailure, shortfall};
  return {};
}

}  // namespace quorva
