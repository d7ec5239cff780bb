// The multi-picture index of MPO files, as stereo cameras write them: a JPEG whose APP2 "MPF" segment lists
// the offset and size of every image in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorva {

// Where one JPEG stream lies in the file.
struct MpoImage {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// The images in the order the index lists them (a stereo camera lists the left eye first), or, when the
// bytes are not a readable multi-picture file, `error` saying why and no images.
struct MpoIndex {
  std::vector<MpoImage> images;
  std::string error;
};

// Reads the index from the file's bytes. The bytes are untrusted: every length and offset is checked
// against the data before it is used, and every image it returns lies inside the file.
MpoIndex read_mpo_index(const std::uint8_t* bytes, std::size_t size);

}  // namespace quorva
