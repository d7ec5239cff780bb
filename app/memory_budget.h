// Whether this process can have the memory that judging a pair takes, asked before anything is allocated
// for the judgement, so that a pair too large for the machine is refused with a reason rather than a crash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorva {

// Bytes this process can still take: the least of what its address-space limit leaves, what its control
// group's memory limit leaves and the machine's available memory; nothing when none of them is known.
std::optional<std::uint64_t> available_memory();

// Bytes that judging a pair of width × height pixels takes beyond the two images already read: portrait
// copies of a landscape pair, the float images and the library's workspace for these viewing conditions.
std::uint64_t judging_bytes(int width, int height, int Display_Resolution, float Ratio);

// "20.1 GB", "312 MB": one decimal from a gigabyte on, whole megabytes below.
std::string byte_text(std::uint64_t bytes);

// Empty when the memory is there (or cannot be known); otherwise the reason to refuse the pair.
std::string memory_shortfall(int width, int height, int Display_Resolution, float Ratio);

}  // namespace quorva
