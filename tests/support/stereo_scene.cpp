/*
 * Builds a stereo pair with integer per-layer offsets and its ground-truth parallax. Each pixel of
 * either eye takes the texture of the front-most layer covering it, and the second eye sees each
 * layer shifted by its dx, dy. Texture is indexed in the layer's own coordinates, so one scene
 * point has identical colour in both eyes. truth holds dx only where the first eye's point is also
 * front-most at its place in the second eye. The remaining helpers combine, convert or mask such
 * scenes, and give camera positions for moving films.
 */
#include "support/stereo_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace quorva::test {
namespace {

// A seeded texture fixed to the layer: two-pixel blocks of random colour, so that every patch is distinct.
// A soft layer has smooth shading instead, where a mark that one eye alone sees stands out.
std::uint8_t texture(const SceneLayer& layer, int u, int v, int channel) {
  // Channel offsets give 110, 100, 90 before the shading of up to ±40.
  if (layer.soft) {
    return static_cast<std::uint8_t>(100 + 10 * (1 - channel) +
                                     static_cast<int>(40 * std::sin(u / 9.0) * std::cos(v / 13.0)));
  }
  const unsigned seed = layer.seed;
  // Shifting u and v right by one makes each random colour cover a 2 × 2 block.
  std::uint32_t h = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(u >> 1) * 73856093u ^
                    static_cast<std::uint32_t>(v >> 1) * 19349663u ^
                    static_cast<std::uint32_t>(channel) * 83492791u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  // Samples run from 40 to 215.
  return static_cast<std::uint8_t>(40 + h % 176);
}

bool inside(const SceneLayer& layer, std::size_t index, int x, int y) {
  return index == 0 ||
         (x >= layer.x && x < layer.x + layer.width && y >= layer.y && y < layer.y + layer.height);
}

// The nearest layer covering (x, y) of the first eye (seen_by_second false) or the second.
int layer_at(const std::vector<SceneLayer>& layers, int x, int y, bool seen_by_second) {
  for (std::size_t n = layers.size(); n-- > 0;) {
    // Second-eye pixel (x, y) shows the layer's point (x − dx, y − dy).
    const int lx = seen_by_second ? x - layers[n].dx : x;
    const int ly = seen_by_second ? y - layers[n].dy : y;
    if (inside(layers[n], n, lx, ly)) return static_cast<int>(n);
  }
  // Only reached when layers is empty, since the background always covers.
  return 0;
}

}  // namespace

StereoScene make_stereo_scene(int width, int height, const std::vector<SceneLayer>& layers) {
  StereoScene scene;
  scene.first = uniform_image(width, height, 0, 0, 0);
  scene.second = uniform_image(width, height, 0, 0, 0);
  // Pixels stay not-a-number unless the visibility test below sets them.
  scene.truth.assign(static_cast<std::size_t>(width) * height, NAN);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int a = layer_at(layers, x, y, false);
      const int b = layer_at(layers, x, y, true);
      for (int c = 0; c < 3; ++c) {
        scene.first.at(x, y)[c] = texture(layers[a], x, y, c);
        // Sampling at the layer's own coordinates makes a point seen by both eyes identical in
        // each.
        scene.second.at(x, y)[c] = texture(layers[b], x - layers[b].dx, y - layers[b].dy, c);
      }
      const int x2 = x + layers[a].dx;
      const int y2 = y + layers[a].dy;
      // Truth is set only if the shifted point lands in the image and the same layer is front-most
      // there. For example, a layer with dx −5 at x = 2 maps to −3, so its truth stays
      // not-a-number.
      if (x2 >= 0 && x2 < width && y2 >= 0 && y2 < height && layer_at(layers, x2, y2, true) == a)
        scene.truth[static_cast<std::size_t>(y) * width + x] = static_cast<float>(layers[a].dx);
    }
  }
  return scene;
}

RgbImage both_eyes(const RgbImage& first, const RgbImage& second, bool side_by_side) {
  // Side by side doubles the width and puts the second eye at x + width; otherwise the second eye
  // goes below.
  RgbImage frame = side_by_side ? uniform_image(2 * first.width, first.height, 0, 0, 0)
                                : uniform_image(first.width, 2 * first.height, 0, 0, 0);
  for (int y = 0; y < first.height; ++y) {
    for (int x = 0; x < first.width; ++x) {
      std::copy_n(first.at(x, y), 3, frame.at(x, y));
      std::copy_n(second.at(x, y), 3,
                  side_by_side ? frame.at(first.width + x, y) : frame.at(x, first.height + y));
    }
  }
  return frame;
}

std::vector<float> to_floats(const RgbImage& image) {
  return std::vector<float>(image.rgb.begin(), image.rgb.end());
}

// Any non-matching neighbour in the (2·margin + 1)-square excludes the pixel. A neighbour with
// not-a-number truth never compares equal, so it excludes too. Neighbours outside the image are
// ignored.
std::vector<bool> away_from_edges(const StereoScene& scene, int margin) {
  const int w = scene.first.width;
  const int h = scene.first.height;
  std::vector<bool> keep(scene.truth.size(), false);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float t = scene.truth[static_cast<std::size_t>(y) * w + x];
      bool ok = !std::isnan(t);
      for (int v = y - margin; ok && v <= y + margin; ++v) {
        for (int u = x - margin; ok && u <= x + margin; ++u) {
          if (u < 0 || v < 0 || u >= w || v >= h) continue;
          ok = scene.truth[static_cast<std::size_t>(v) * w + u] == t;
        }
      }
      keep[static_cast<std::size_t>(y) * w + x] = ok;
    }
  }
  return keep;
}

int camera_position(int frame, int pan) {
  if (pan < 0) return 4 * frame;
  int at = 0;
  // Multipliers cycle 0, 3, 2, 1. With pan 2, frames 1 to 4 are at 0, 6, 10, 12.
  for (int f = 0; f < frame; ++f) at += pan * (f * 7 % 4);
  return at;
}

}  // namespace quorva::test
