// Multi-picture (MPO) files assembled from JPEG files, as stereo cameras write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorva::test {

// Where the parts of an assembled file lie, for tests that damage them.
struct MpoLayout {
  std::size_t index_at = 0;    // the index's byte order mark; image offsets count from here
  std::size_t entries_at = 0;  // the first 16-byte image entry
};

// The first JPEG with an APP2 "MPF" index after its start marker, followed by the others; the index lists
// every image with its size and offset. `big_endian` picks the index's byte order.
std::vector<std::uint8_t> assemble_mpo(const std::vector<std::vector<std::uint8_t>>& jpegs,
                                       bool big_endian = false, MpoLayout* layout = nullptr);

}  // namespace quorva::test
