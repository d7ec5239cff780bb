// Stereo pairs with a known parallax field, made in code: textured rectangles laid over a textured
// background, each layer seen by the second eye moved by its own offset. The first eye's truth is the
// offset of the nearest layer at each pixel, where the second eye sees that point too.
#pragma once

#include <vector>

#include "support/bmp_writer.h"

namespace quorva::test {

struct SceneLayer {
  int x = 0;  // the layer's rectangle in the first eye (the background ignores it and fills the image)
  int y = 0;
  int width = 0;
  int height = 0;
  int dx = 0;  // where the second eye shows it: x_second − x_first
  int dy = 0;  // and y_second − y_first
  unsigned seed = 1;
  bool soft = false;  // smooth shading instead of the seeded texture
};

struct StereoScene {
  RgbImage first;
  RgbImage second;
  std::vector<float> truth;  // per first-eye pixel: dx of what it shows; not-a-number where only it sees it
};

// The first layer is the background; later layers lie in front of earlier ones.
StereoScene make_stereo_scene(int width, int height, const std::vector<SceneLayer>& layers);

// Both eyes in one frame: side by side, or the first eye over the second.
RgbImage both_eyes(const RgbImage& first, const RgbImage& second, bool side_by_side);

// Three floats per pixel on 0–255, as the library takes images.
std::vector<float> to_floats(const RgbImage& image);

// Pixels whose truth is known and no nearer than `margin` pixels to a pixel of other or unknown truth.
std::vector<bool> away_from_edges(const StereoScene& scene, int margin);

// Where a camera moving by fits and starts has come by `frame`: `pan` pixels a frame, times 0 to 3 in a
// pattern that does not repeat soon; a steady pan of 4 pixels a frame when `pan` is −1. Films whose motion
// changes, for following the eyes in time.
int camera_position(int frame, int pan);

}  // namespace quorva::test
