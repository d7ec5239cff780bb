// The question a reader asks once a file's header gives an image's size, before it takes any memory for the
// pixels, so that a pair too large for the machine, or eyes of different sizes, are refused before decoding.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quorva {

// Called with the image's size as it will be displayed (after its orientation); returns the reason to refuse
// it, or nothing to go on.
using SizeCheck = std::function<std::string(std::int64_t width, std::int64_t height)>;

// Called once the headers give the size of each eye, with the bytes that decoding takes beyond the two eyes;
// returns the reason to refuse the pair, or nothing to go on.
using EyeSizeCheck =
    std::function<std::string(std::int64_t width, std::int64_t height, std::uint64_t reading_bytes)>;

// The check's answer, or nothing when there is no check.
inline std::string refusal_of(const SizeCheck& check, std::int64_t width, std::int64_t height) {
  return check ? check(width, height) : std::string();
}

inline std::string refusal_of(const EyeSizeCheck& check, std::int64_t width, std::int64_t height,
                              std::uint64_t reading_bytes) {
  return check ? check(width, height, reading_bytes) : std::string();
}

}  // namespace quorva
