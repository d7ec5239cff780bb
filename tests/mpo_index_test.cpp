/*
 * Tests read_mpo_index on files that test::assemble_mpo builds from small fake JPEG streams. One
 * test checks, in both byte orders, that the listed images lie end to end and cover the whole
 * file. Another damages one field of a good file per case and expects that case's exact error and
 * no images. The last feeds every prefix of a file and checks that images stay inside it.
 */
#include "inputs/mpo_index.h"

#include <gtest/gtest.h>

#include "support/mpo_writer.h"

namespace quorva {
namespace {

// Stand-ins for JPEG streams: the index reader looks at the first one's segments only.
std::vector<std::uint8_t> fake_jpeg(std::size_t body, std::uint8_t fill) {
  // Start-of-image, then a start-of-scan marker whose length of 2 covers only itself, so image
  // data follows at byte 6.
  std::vector<std::uint8_t> bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
  // Body bytes of `fill`; for example, a body of 100 gives 106 bytes here and 108 with the end
  // marker.
  bytes.resize(6 + body, fill);
  bytes.push_back(0xFF);
  bytes.push_back(0xD9);
  return bytes;
}

TEST(ReadMpoIndex, FindsEveryImageInEitherByteOrder) {
  const std::vector<std::vector<std::uint8_t>> jpegs{fake_jpeg(100, 1), fake_jpeg(50, 2), fake_jpeg(30, 3)};
  for (bool big_endian : {false, true}) {
    const std::vector<std::uint8_t> file = test::assemble_mpo(jpegs, big_endian);
    const MpoIndex index = read_mpo_index(file.data(), file.size());
    ASSERT_EQ(index.error, "");
    ASSERT_EQ(index.images.size(), 3u);
    EXPECT_EQ(index.images[0].offset, 0u);
    // Only later images are compared with their streams' sizes; the first is checked through where
    // the second begins.
    EXPECT_EQ(index.images[1].offset, index.images[0].size);
    EXPECT_EQ(index.images[1].size, jpegs[1].size());
    EXPECT_EQ(index.images[2].offset, index.images[1].offset + jpegs[1].size());
    EXPECT_EQ(index.images[2].offset + index.images[2].size, file.size());
    // Byte 6 of each fake stream is its first fill byte, so 3 marks the third stream.
    EXPECT_EQ(file[index.images[2].offset + 6], 3);
  }
}

std::uint32_t get_le(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // The top byte is widened first, since shifting a promoted int by 24 could reach its sign bit.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}
void put_le(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(ReadMpoIndex, RefusesDamagedAndLyingFilesWithTheirReason) {
  test::MpoLayout at;
  const std::vector<std::uint8_t> good =
      test::assemble_mpo({fake_jpeg(100, 1), fake_jpeg(50, 2)}, false, &at);
  // Each index entry takes 16 bytes: size at +4, offset at +8.
  const std::size_t second = at.entries_at + 16;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  std::vector<Case> cases;
  const auto damaged = [&](const char* what, auto change, const char* error) {
    std::vector<std::uint8_t> bytes = good;
    change(bytes);
    cases.push_back({what, bytes, error});
  };
  damaged(
      "not a JPEG", [](auto& b) { b[1] = 0x50; }, "not a JPEG file (it does not start with FF D8)");
  damaged(
      "no index", [](auto& b) { b[6] = 'X'; },
      "no multi-picture index (an APP2 \"MPF\" segment) before the image data");
  damaged(
      "byte order", [&](auto& b) { b[at.index_at] = 'X'; },
      "the multi-picture index has no valid byte order mark");
  damaged(
      "fields outside", [&](auto& b) { put_le(b, at.index_at + 4, 60000); },
      "the multi-picture index points outside its segment");
  // Header of 8 bytes, a 2-byte tag count, then 12-byte tags; this is the third tag's value, the
  // entries' offset, while +12 is the second tag's, the image count.
  damaged(
      "entries outside", [&](auto& b) { put_le(b, at.index_at + 8 + 2 + 24 + 8, 0xFFFFFFF0u); },
      "the multi-picture index points outside its segment");
  damaged(
      "count and entries disagree", [&](auto& b) { put_le(b, at.index_at + 8 + 2 + 12 + 8, 3); },
      "the multi-picture index does not hold an entry for each of its images");
  damaged(
      "no images", [&](auto& b) { put_le(b, at.index_at + 8 + 2 + 12 + 8, 0); },
      "the multi-picture index lists no images");
  // One byte more than the file holds.
  damaged(
      "second image past the end", [&](auto& b) { put_le(b, second + 4, get_le(b, second + 4) + 1); },
      "the multi-picture index points outside the file");
  // Adding the size to this offset wraps past 2^32.
  damaged(
      "offset wraps around", [&](auto& b) { put_le(b, second + 8, 0xFFFFFFFFu); },
      "the multi-picture index points outside the file");
  // Offset 0 for a later image points back at the first image and its index.
  damaged(
      "second image at the index", [&](auto& b) { put_le(b, second + 8, 0); },
      "the multi-picture index points outside the file");
  damaged(
      "segment past the end", [](auto& b) { b.resize(40); }, "a JPEG segment runs past the end of the file");
  // The byte after FF D8 is no longer a marker's FF.
  damaged(
      "broken segments", [](auto& b) { b[2] = 0x00; }, "the JPEG segments are damaged");
  for (const Case& c : cases) {
    const MpoIndex index = read_mpo_index(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(index.error, c.error) << c.what;
    // A failed read never leaves a partial list.
    EXPECT_TRUE(index.images.empty()) << c.what;
  }
}

// Whatever prefix of a file is given, the reader never reads past it and names only images inside it.
TEST(ReadMpoIndex, EveryCutOfAFileStaysInsideTheBytesGiven) {
  const std::vector<std::uint8_t> file = test::assemble_mpo({fake_jpeg(20, 1), fake_jpeg(20, 2)}, true);
  for (std::size_t cut = 0; cut <= file.size(); ++cut) {
    const std::vector<std::uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
    const MpoIndex index = read_mpo_index(prefix.data(), prefix.size());
    // For each cut, including the empty prefix at 0, exactly one of the image list and the error
    // is non-empty.
    EXPECT_NE(index.images.empty(), index.error.empty()) << cut;
    for (const MpoImage& image : index.images) EXPECT_LE(image.offset + image.size, cut) << cut;
    if (cut == file.size()) EXPECT_EQ(index.images.size(), 2u);
  }
}

}  // namespace
}  // namespace quorva
