// A picture the program wrote (the map), read back as floats on 0–1 to look at its pixels.
#pragma once

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace quorva::test {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<float> rgb;
  std::array<float, 3> at(int x, int y) const {
    const float* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// The PNG file at `path`; an empty picture when it cannot be read.
inline Picture read_png(const std::string& path) {
  Picture picture;
  auto in = OIIO::ImageInput::open(path);
  if (!in) return picture;
  EXPECT_EQ(in->format_name(), std::string("png"));
  picture.width = in->spec().width;
  picture.height = in->spec().height;
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  EXPECT_TRUE(in->read_image(0, 0, 0, 3, OIIO::TypeDesc::FLOAT, picture.rgb.data()));
  return picture;
}

// The rows of a map's banner: those whose first pixel has the colour of the top-left one (no words reach the
// banner's left edge).
inline int banner_rows(const Picture& map) {
  int rows = 0;
  while (rows < map.height && map.at(0, rows) == map.at(0, 0)) ++rows;
  return rows;
}

// Whether two colours are the same after the picture's rounding to 8 bits.
inline bool same_colour(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(a[c] - b[c]) > 1.0f / 255) return false;
  }
  return true;
}

inline void expect_colour(const std::array<float, 3>& got, const std::array<float, 3>& want,
                          const std::string& what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1.0f / 255) << what << ", channel " << c;
}

}  // namespace quorva::test
