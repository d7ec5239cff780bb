/*
 * Admits a pair from its size; the window check comes first, so its refusal is returned before any
 * memory is counted.
 */
#include "judging/pair_admission.h"

#include "judging/memory_budget.h"

namespace quorva {

Status admit_pair(std::int64_t width, std::int64_t height, const JudgementOptions& options,
                  std::uint64_t reading_bytes) {
  Status window = admit_window(width, height, options);
  if (!window.ok) return window;
  return memory_for_files(width, height, options, reading_bytes);
}

}  // namespace quorva
