// Stereo pairs for the QC's tests, rendered in code from a continuous scene so that the second eye can be
// moved, turned and scaled by fractions of a pixel exactly: flat layers of smooth coloured texture (each
// with its own tint and slow shading), each at its own parallax, and the faults a stereographer corrects
// put into one eye afterwards.
#pragma once

#include <vector>

#include "support/bmp_writer.h"

namespace quorva::test {

struct QcLayer {
  double x = 0;  // the layer's rectangle in the first eye; the first layer fills the image
  double y = 0;
  double width = 0;
  double height = 0;
  double parallax = 0;  // x_second − x_first
  unsigned seed = 1;
  bool checkerboard = false;  // a repetitive pattern of 8-pixel squares instead of the texture
};

// Where the second eye shows the first eye's point p (about the image centre): turned counter-clockwise by
// `rotation_deg`, scaled by `scale`, moved down by `vertical_px`, then moved across by the layer's parallax.
struct SecondEyeGeometry {
  double vertical_px = 0;
  double rotation_deg = 0;
  double scale = 1;
};

struct QcPair {
  RgbImage first;
  RgbImage second;
};

// The layers are drawn back to front: the first is the background.
QcPair render_qc_pair(int width, int height, const std::vector<QcLayer>& layers,
                      const SecondEyeGeometry& geometry = {});

// The usual scene: a background behind the screen, a box before it and a disc-like box nearer still.
std::vector<QcLayer> ordinary_layers(int width, int height);

// The image as a second eye with `geometry` would show it (sampled between pixels, the edge repeated).
RgbImage transformed(const RgbImage& image, const SecondEyeGeometry& geometry);

// second = gain · value + offset per channel, rounded and clamped.
void grade(RgbImage& image, const double gain[3], const double offset[3]);
// A Gaussian blur of deviation `sigma` pixels.
void blur(RgbImage& image, double sigma);
// A disc of radius `radius` at (x, y) whose colour is multiplied by `factor` (dust when under 1).
void mark_disc(RgbImage& image, int x, int y, double radius, double factor);
// A soft bright spot (a flare) of `strength` levels at its centre, deviation `sigma`.
void flare(RgbImage& image, int x, int y, double sigma, double strength);
// A one-pixel line down column x from row y0 to row y1 set to `level` (a scratch along the film).
void scratch(RgbImage& image, int x, int y0, int y1, int level);

}  // namespace quorva::test
