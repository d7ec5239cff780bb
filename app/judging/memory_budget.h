// Whether this process can have the memory that judging a pair takes from its files, asked before anything
// is allocated for it: the eyes, the reading of the files, the judgement and the map drawn after it.
#pragma once

#include <cstdint>

#include "judging/judgement_conditions.h"

namespace quorva {

// Bytes of memory that judging a pair of eyes of width × height pixels (as given, before any reflection to
// portrait) under `options` takes at its peak, counted from before the images are read, so that a pair too
// large is refused from the files' headers: the two eyes as float images; while the files are decoded,
// `reading_bytes` more; then the larger of the judgement (judgement_memory_bytes) and the map drawn after it.
// The single run, every pair of a batch and Python ask this one function. It never wraps: sizes beyond what
// any reader takes count as more than any machine has; it grows with the width, the height and the reading.
std::uint64_t pair_memory_bytes(std::int64_t width, std::int64_t height, const JudgementOptions& options,
                                std::uint64_t reading_bytes = 0);

// Ok when the memory pair_memory_bytes counts is there (or cannot be known); otherwise a failure that says
// how much is needed and how much there is.
Status memory_for_files(std::int64_t width, std::int64_t height, const JudgementOptions& options,
                        std::uint64_t reading_bytes = 0);

}  // namespace quorva
