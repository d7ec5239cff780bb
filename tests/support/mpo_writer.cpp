/*
 * Builds an MPO file in memory. The index is written with Writer in the chosen byte order. The
 * first JPEG is then emitted behind a new start marker and an APP2 segment holding that index,
 * followed by the other JPEGs unchanged.
 */
#include "support/mpo_writer.h"

#include <string_view>

namespace quorva::test {
namespace {

class Writer {
 public:
  explicit Writer(bool big_endian) : big_endian_(big_endian) {}
  // Writes the low `bytes` bytes of value, most significant first when big-endian: put(0xB000, 2)
  // gives B0 00 big-endian and 00 B0 otherwise.
  void put(std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (big_endian_ ? bytes - 1 - i : i);
      out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  }
  std::vector<std::uint8_t> out;

 private:
  bool big_endian_;
};

}  // namespace

std::vector<std::uint8_t> assemble_mpo(const std::vector<std::vector<std::uint8_t>>& jpegs, bool big_endian,
                                       MpoLayout* layout) {
  const auto count = static_cast<std::uint32_t>(jpegs.size());
  // The index: byte order, the offset of its fields (8), three fields, no next index, then the entries.
  constexpr std::uint32_t kFieldsAt = 8;
  // 8 + 2 (field count) + 36 (three 12-byte fields) + 4 (next-index offset) = 50 bytes from the
  // index's start.
  constexpr std::uint32_t kEntriesAt = kFieldsAt + 2 + 3 * 12 + 4;
  const std::size_t segment_bytes = 2 + 4 + kEntriesAt + 16 * count;  // length, "MPF\0", index, entries
  const std::size_t index_at = 2 + 2 + 2 + 4;                         // SOI, APP2, length, "MPF\0"
  // The first image is its JPEG minus its own 2-byte start marker, plus a new start marker, the
  // APP2 marker and the segment: size + 2 + segment_bytes. jpegs must not be empty.
  const std::size_t first_size = jpegs[0].size() + 2 + segment_bytes;

  Writer index(big_endian);
  for (char c : std::string_view(big_endian ? "MM\0*" : "II*\0", 4))
    index.out.push_back(static_cast<std::uint8_t>(c));
  index.put(kFieldsAt, 4);
  index.put(3, 2);
  const std::uint32_t fields[3][4] = {{0xB000, 7, 4, 0x30303130},  // version "0100"
                                      {0xB001, 4, 1, count},
                                      {0xB002, 7, 16 * count, kEntriesAt}};
  for (const auto& f : fields) {
    index.put(f[0], 2);
    index.put(f[1], 2);
    index.put(f[2], 4);
    index.put(f[3], 4);
  }
  index.put(0, 4);
  std::size_t next_at = first_size;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t size = i == 0 ? first_size : jpegs[i].size();
    index.put(i == 0 ? 0x20020002u : 0x00020002u, 4);  // disparity images, the first one representative
    index.put(static_cast<std::uint32_t>(size), 4);
    // Offsets count from the byte order mark at index_at = 10, and the first image's offset is 0;
    // with two images the second starts at first_size - 10.
    index.put(i == 0 ? 0 : static_cast<std::uint32_t>(next_at - index_at), 4);
    index.put(0, 4);
    if (i > 0) next_at += size;
  }

  std::vector<std::uint8_t> file{0xFF,
                                 0xD8,
                                 0xFF,
                                 0xE2,
                                 static_cast<std::uint8_t>(segment_bytes >> 8),
                                 static_cast<std::uint8_t>(segment_bytes)};
  file.insert(file.end(), {'M', 'P', 'F', 0});
  file.insert(file.end(), index.out.begin(), index.out.end());
  // Skips the first JPEG's start marker, already written at the front of file.
  file.insert(file.end(), jpegs[0].begin() + 2, jpegs[0].end());
  for (std::uint32_t i = 1; i < count; ++i) file.insert(file.end(), jpegs[i].begin(), jpegs[i].end());
  if (layout) *layout = {index_at, index_at + kEntriesAt};
  return file;
}

}  // namespace quorva::test
