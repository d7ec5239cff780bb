// Whole files as text, for tests that compare what a file holds.
#pragma once

#include <string>
#include <vector>

#include "support/bmp_writer.h"

namespace quorva::test {

inline std::string read_text(const std::string& path) {
  const std::vector<std::uint8_t> bytes = read_file(path);
  return {bytes.begin(), bytes.end()};
}

inline void write_text(const std::string& path, const std::string& text) {
  write_file(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace quorva::test
