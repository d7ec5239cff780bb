// Whether this process can have the memory that judging a pair takes, asked before anything is allocated
// for the judgement, so that a pair too large for the machine is refused with a reason rather than a crash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "judgement_conditions.h"

namespace quorva {

// Bytes this process can still take: the least of what its address-space limit leaves, what its control
// group's memory limit leaves and the machine's available memory; nothing when none of them is known.
std::optional<std::uint64_t> available_memory();

// Bytes of memory that judging a pair of eyes of width × height pixels (as given, before any reflection to
// portrait) under `conditions` takes at its peak, counted from before the images are read, so that a pair too
// large is refused from the files' headers: the two eyes as float images; while the files are decoded,
// `reading_bytes` more; then the larger of the judgement (a portrait copy of one eye, the library's
// workspace, the findings a report keeps, and in the compensated mode the view matcher and its copies of the
// eyes) and the map drawn after it. The single run, every pair of a batch and Python ask this one function.
// It never wraps: sizes beyond what any reader takes, and windows no workspace can hold, count as more than
// any machine has; it grows with the width, the height and the reading.
std::uint64_t pair_memory_bytes(std::int64_t width, std::int64_t height,
                                const JudgementConditions& conditions, std::uint64_t reading_bytes = 0);

// "20.1 GB", "312 MB": one decimal from a gigabyte on, whole megabytes below.
std::string byte_text(std::uint64_t bytes);

// Empty when the memory pair_memory_bytes counts, less `held_bytes` of it that the process holds already
// (eyes read), is there (or cannot be known); otherwise the reason to refuse the pair.
std::string memory_shortfall(std::int64_t width, std::int64_t height, const JudgementConditions& conditions,
                             std::uint64_t reading_bytes = 0, std::uint64_t held_bytes = 0);

}  // namespace quorva
