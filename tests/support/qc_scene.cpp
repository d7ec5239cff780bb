/*
 * Renders stereo pairs from a continuous layered scene and adds eye-specific faults.
 * render_qc_pair colours each first-eye pixel from the front-most layer that covers it. For each
 * second-eye pixel it maps the point back through the geometry, using each layer's own parallax,
 * and samples the first layer whose rectangle holds the result. transformed applies the same
 * mapping to an existing image with bilinear sampling and clamped edges. grade, blur, mark_disc,
 * flare and scratch change one image in place after rendering.
 */
#include "support/qc_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorva::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLattice = 3.0;  // pixels between the texture's random values

double hash01(unsigned seed, int i, int j, int channel) {
  std::uint32_t h = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(i) * 73856093u ^
                    static_cast<std::uint32_t>(j) * 19349663u ^
                    static_cast<std::uint32_t>(channel) * 83492791u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  // The remainder is 0 to 10006, so dividing by 10006 gives a value from 0 to 1 inclusive.
  return (h % 10007) / 10006.0;
}

// The layer's colour at its own point (u, v): random values on a lattice, interpolated smoothly, under a
// tint and a slow shading, on about 30–200 so that gains have room.
double layer_colour(const QcLayer& layer, double u, double v, int channel) {
  if (layer.checkerboard) {
    // Squares alternate by the parity of the sum of their 8-pixel cell indices; floor keeps the
    // pattern regular for negative coordinates. For example, (9, 3) lies in cells 1 and 0, giving
    // 1, a light square.
    const int cell = (static_cast<int>(std::floor(u / 8)) + static_cast<int>(std::floor(v / 8))) & 1;
    // Light squares are 170, 150, 130 across red, green and blue; dark squares are 50, 60, 70.
    return cell ? 170.0 - 20 * channel : 50.0 + 10 * channel;
  }
  const double gu = u / kLattice;
  const double gv = v / kLattice;
  // floor, not truncation, keeps the lattice continuous for negative points, which the second eye
  // can sample outside the image.
  const int i = static_cast<int>(std::floor(gu));
  const int j = static_cast<int>(std::floor(gv));
  const double fu = gu - i;
  const double fv = gv - j;
  // Smoothstep keeps the interpolation equal to the lattice values at whole cells and flattens its
  // slope there; 0.5 maps to 0.5.
  const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  const double su = smooth(fu);
  const double sv = smooth(fv);
  const double top =
      hash01(layer.seed, i, j, channel) * (1 - su) + hash01(layer.seed, i + 1, j, channel) * su;
  const double bottom =
      hash01(layer.seed, i, j + 1, channel) * (1 - su) + hash01(layer.seed, i + 1, j + 1, channel) * su;
  const double noise = top * (1 - sv) + bottom * sv;
  // The tint is constant for the whole layer, one value per channel between 0.75 and 1. It is
  // hashed at channel + 7, so it never reuses a noise channel's values.
  const double tint = 0.75 + 0.25 * hash01(layer.seed, 0, 0, channel + 7);
  const double shade = 0.7 + 0.3 * std::sin(u / 37.0 + layer.seed) * std::cos(v / 53.0);
  // Noise of 0 to 1 gives a factor of 0.35 to 1, tint is 0.75 to 1 and shade is 0.4 to 1. Results
  // therefore run from about 47.9 (30 + 170·0.75·0.4·0.35) up to 200.
  return 30 + 170 * tint * shade * (0.35 + 0.65 * noise);
}

// The background, index 0, covers every point, even ones outside the image. This makes every pixel
// find a layer.
bool inside(const QcLayer& layer, std::size_t index, double x, double y) {
  return index == 0 ||
         (x >= layer.x && x < layer.x + layer.width && y >= layer.y && y < layer.y + layer.height);
}

// Rounds to nearest, then clamps, so negative values give 0 and values above 255 give 255.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

QcPair render_qc_pair(int width, int height, const std::vector<QcLayer>& layers, const SecondEyeGeometry& g) {
  // Both eyes start black, but the background always matches, so every pixel is overwritten.
  QcPair pair{uniform_image(width, height, 0, 0, 0), uniform_image(width, height, 0, 0, 0)};
  const double cx = 0.5 * (width - 1);
  const double cy = 0.5 * (height - 1);
  const double t = g.rotation_deg * kPi / 180.0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Searches from the last (nearest) layer toward the background and stops at the first layer
      // that covers the pixel.
      for (std::size_t n = layers.size(); n-- > 0;) {
        if (!inside(layers[n], n, x, y)) continue;
        for (int c = 0; c < 3; ++c) pair.first.at(x, y)[c] = to_byte(layer_colour(layers[n], x, y, c));
        break;
      }
      // The second eye's pixel shows the first eye's point p with s·R(t)·(p − centre) + centre + (d, v) = q.
      for (std::size_t n = layers.size(); n-- > 0;) {
        // Removes this layer's parallax, the vertical shift and the centre, then rotates and
        // divides by the scale. With no rotation, scale 1, vertical 2 and parallax −4, pixel (10,
        // 20) shows first-eye point (14, 18). Testing each layer with its own parallax lets nearer
        // layers hide farther ones as the second eye sees them.
        const double qx = x - layers[n].parallax - cx;
        const double qy = y - g.vertical_px - cy;
        const double px = (std::cos(t) * qx - std::sin(t) * qy) / g.scale + cx;
        const double py = (std::sin(t) * qx + std::cos(t) * qy) / g.scale + cy;
        if (!inside(layers[n], n, px, py)) continue;
        for (int c = 0; c < 3; ++c) pair.second.at(x, y)[c] = to_byte(layer_colour(layers[n], px, py, c));
        break;
      }
    }
  }
  return pair;
}

std::vector<QcLayer> ordinary_layers(int width, int height) {
  return {{0, 0, 0, 0, 4, 21},
          {0.15 * width, 0.2 * height, 0.35 * width, 0.5 * height, -4, 22},
          {0.6 * width, 0.45 * height, 0.25 * width, 0.35 * height, -8, 23}};
}

RgbImage transformed(const RgbImage& image, const SecondEyeGeometry& g) {
  RgbImage out = image;
  const double cx = 0.5 * (image.width - 1);
  const double cy = 0.5 * (image.height - 1);
  const double t = g.rotation_deg * kPi / 180.0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The pixel shows the point p with s·R(t)·(p − centre) + centre + (0, v) = (x, y), as render_qc_pair.
      const double qx = x - cx;
      const double qy = y - g.vertical_px - cy;
      // Clamping to the image repeats the edge pixels for points mapped outside.
      const double px =
          std::clamp((std::cos(t) * qx - std::sin(t) * qy) / g.scale + cx, 0.0, image.width - 1.0);
      const double py =
          std::clamp((std::sin(t) * qx + std::cos(t) * qy) / g.scale + cy, 0.0, image.height - 1.0);
      // Capping at width − 2 keeps x0 + 1 in range. At px = width − 1, fx becomes 1, so the last
      // pixel is read exactly. Images must be at least 2 × 2.
      const int x0 = std::min(static_cast<int>(px), image.width - 2);
      const int y0 = std::min(static_cast<int>(py), image.height - 2);
      const double fx = px - x0;
      const double fy = py - y0;
      for (int c = 0; c < 3; ++c) {
        const double top = image.at(x0, y0)[c] * (1 - fx) + image.at(x0 + 1, y0)[c] * fx;
        const double bottom = image.at(x0, y0 + 1)[c] * (1 - fx) + image.at(x0 + 1, y0 + 1)[c] * fx;
        out.at(x, y)[c] = to_byte(top * (1 - fy) + bottom * fy);
      }
    }
  }
  return out;
}

// rgb is interleaved, so i % 3 is the channel of sample i.
void grade(RgbImage& image, const double gain[3], const double offset[3]) {
  for (std::size_t i = 0; i < image.rgb.size(); ++i)
    image.rgb[i] = to_byte(gain[i % 3] * image.rgb[i] + offset[i % 3]);
}

void blur(RgbImage& image, double sigma) {
  // The kernel reaches 3σ each way. σ = 1.5 gives r = 5 and 11 taps, normalised to sum 1 so a
  // uniform image stays unchanged.
  const int r = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * r + 1);
  double sum = 0;
  for (int k = -r; k <= r; ++k) sum += kernel[k + r] = std::exp(-0.5 * k * k / (sigma * sigma));
  for (double& k : kernel) k /= sum;
  std::vector<double> pass(image.rgb.size());
  const int w = image.width;
  const int h = image.height;
  // Separable blur: pass 0 blurs rows into the unrounded buffer, and pass 1 blurs that buffer down
  // columns into the image. Rounding happens only once.
  for (int axis = 0; axis < 2; ++axis) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          double v = 0;
          for (int k = -r; k <= r; ++k) {
            // Neighbours past an edge are clamped to the edge pixel.
            const int u = axis == 0 ? std::clamp(x + k, 0, w - 1) : x;
            const int s = axis == 1 ? std::clamp(y + k, 0, h - 1) : y;
            v += kernel[k + r] *
                 (axis == 0 ? image.at(u, s)[c] : pass[(static_cast<std::size_t>(s) * w + u) * 3 + c]);
          }
          if (axis == 0)
            pass[(static_cast<std::size_t>(y) * w + x) * 3 + c] = v;
          else
            image.at(x, y)[c] = to_byte(v);
        }
      }
    }
  }
}

// Coordinates are not clipped here, unlike in flare, so the whole disc must lie inside the image.
void mark_disc(RgbImage& image, int x, int y, double radius, double factor) {
  const int r = static_cast<int>(std::ceil(radius));
  for (int v = y - r; v <= y + r; ++v)
    for (int u = x - r; u <= x + r; ++u)
      if ((u - x) * (u - x) + (v - y) * (v - y) <= radius * radius)
        for (int c = 0; c < 3; ++c) image.at(u, v)[c] = to_byte(image.at(u, v)[c] * factor);
}

// The window is clipped to the image. The Gaussian adds `strength` at the centre and falls off
// with deviation sigma, and the sum is clamped at 255.
void flare(RgbImage& image, int x, int y, double sigma, double strength) {
  const int r = static_cast<int>(std::ceil(3 * sigma));
  for (int v = std::max(0, y - r); v <= std::min(image.height - 1, y + r); ++v)
    for (int u = std::max(0, x - r); u <= std::min(image.width - 1, x + r); ++u)
      for (int c = 0; c < 3; ++c)
        image.at(u, v)[c] =
            to_byte(image.at(u, v)[c] +
                    strength * std::exp(-0.5 * ((u - x) * (u - x) + (v - y) * (v - y)) / (sigma * sigma)));
}

// Rows y0 to y1 inclusive are overwritten, not blended, and not clipped to the image.
void scratch(RgbImage& image, int x, int y0, int y1, int level) {
  for (int y = y0; y <= y1; ++y)
    for (int c = 0; c < 3; ++c) image.at(x, y)[c] = static_cast<std::uint8_t>(level);
}

}  // namespace quorva::test
