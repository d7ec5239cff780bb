#include "qc/point_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace quorva::qc {
namespace {

// Small whole numbers, different in each plane: their sums are exact in float, whatever the order of terms.
std::vector<float> whole_plane(int width, int height, int seed) {
  std::vector<float> plane(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < plane.size(); ++i)
    plane[i] = static_cast<float>((i * 7919 + seed * 104729) % 97);
  return plane;
}

// The sum of the 7 × 7 neighbourhood of (x, y), cut at the edge, term by term.
float neighbourhood(const std::vector<float>& plane, int width, int height, int x, int y) {
  double sum = 0;
  for (int v = std::max(0, y - 3); v <= std::min(height - 1, y + 3); ++v) {
    for (int u = std::max(0, x - 3); u <= std::min(width - 1, x + 3); ++u) {
      sum += plane[static_cast<std::size_t>(v) * width + u];
    }
  }
  return static_cast<float>(sum);
}

// Sizes narrower and shorter than a neighbourhood, and as tall as the ring of rows the sums keep and beyond.
TEST(BoxSums, AreEachPlanesNeighbourhoodSums) {
  const int sizes[][2] = {{1, 1}, {3, 1}, {1, 7}, {3, 7}, {4, 8}, {7, 3}, {8, 9}, {37, 11}};
  for (const auto& size : sizes) {
    const int width = size[0], height = size[1];
    std::array<std::vector<float>, 3> given;
    for (int p = 0; p < 3; ++p) given[p] = whole_plane(width, height, p);
    std::array<std::vector<float>, 3> summed = given;
    box_sums({&summed[0], &summed[1], &summed[2]}, width, height);
    for (int p = 0; p < 3; ++p) {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          ASSERT_EQ(summed[p][static_cast<std::size_t>(y) * width + x],
                    neighbourhood(given[p], width, height, x, y))
              << width << " x " << height << ", plane " << p << " at " << x << ", " << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorva::qc
