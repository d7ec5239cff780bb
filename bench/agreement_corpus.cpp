/*
 * Builds stereo pairs of float RGB images for the bench. There are three sets: fixed test scenes,
 * a generated corpus crossing four sizes, five viewing conditions, two kinds of content and eight
 * faults, and a sweep of colour casts tuned by bisection to a mean CIE 1976 difference near 25.
 * Images are rows of clos pixels with three interleaved channels, and sample() rounds each sample
 * and holds it to 0–255. Each set draws from its own fixed-seed Mersenne Twister, so with a given
 * standard library the same count gives the same pairs. Because draws are taken in order, pair n
 * also depends on every pair before it.
 */
#include "agreement_corpus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "kernels/lab_arithmetic.h"
#include "support/bmp_writer.h"

namespace quorva::bench {
namespace {

using Image = std::vector<float>;

// Rounds to the nearest whole value and clamps: -3.2 gives 0, 127.6 gives 128 and 300 gives 255.
float sample(double value) { return static_cast<float>(std::round(std::min(255.0, std::max(0.0, value)))); }

Image from_rgb(const test::RgbImage& rgb) { return Image(rgb.rgb.begin(), rgb.rgb.end()); }

// A grey scene with soft shading, moved right by `shift` pixels (as the program's tests make it).
Image soft_scene(int clos, int rows, int shift) {
  Image image(static_cast<std::size_t>(clos) * rows * 3);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < clos; ++x) {
      // The value swings 90±40. The value at x equals the unshifted one at x - shift, so the scene
      // moves right. The channels are value+10, value and value-10, so red reaches 140 at most and
      // blue falls to 40 at least, with no clamping.
      const int value = 90 + static_cast<int>(40 * std::sin((x - shift) / 9.0) * std::cos(y / 13.0));
      float* p = &image[(static_cast<std::size_t>(y) * clos + x) * 3];
      p[0] = static_cast<float>(value + 10);
      p[1] = static_cast<float>(value);
      p[2] = static_cast<float>(value - 10);
    }
  }
  return image;
}

// No bounds are checked, so the rectangle must lie inside the image.
void fill_rectangle(Image& image, int clos, int x0, int y0, int width, int height, float value) {
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) {
      for (int c = 0; c < 3; ++c) image[(static_cast<std::size_t>(y) * clos + x) * 3 + c] = value;
    }
  }
}

// A sum of a few coloured gratings of random frequency, orientation and phase: a regular texture.
Image texture(int clos, int rows, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Grating {
    double fx, fy, phase, amplitude[3];
  };
  // Three to five gratings. Each has a period of 4 to 44 pixels, an angle in [0, π), and an
  // amplitude of 10 to 50 per channel.
  std::vector<Grating> gratings(3 + random() % 3);
  for (Grating& g : gratings) {
    const double period = 4.0 + 40.0 * unit(random), angle = 3.14159265 * unit(random);
    g.fx = std::cos(angle) / period;
    g.fy = std::sin(angle) / period;
    g.phase = 6.2831853 * unit(random);
    for (double& a : g.amplitude) a = 10.0 + 40.0 * unit(random);
  }
  // Each channel's base lies between 60 and 180; sums that leave 0–255 are clamped by sample().
  const double base[3] = {60 + 120 * unit(random), 60 + 120 * unit(random), 60 + 120 * unit(random)};
  Image image(static_cast<std::size_t>(clos) * rows * 3);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < clos; ++x) {
      for (int c = 0; c < 3; ++c) {
        double v = base[c];
        for (const Grating& g : gratings)
          v += g.amplitude[c] * std::sin(6.2831853 * (g.fx * x + g.fy * y) + g.phase);
        image[(static_cast<std::size_t>(y) * clos + x) * 3 + c] = sample(v);
      }
    }
  }
  return image;
}

// Noise whose power falls with frequency, as in photographs: octaves of smoothly interpolated random grids.
Image photograph_noise(int clos, int rows, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> value(static_cast<std::size_t>(clos) * rows * 3, 0.0);
  // Cells of 64, 32, 16, 8, 4 and 2 pixels make six octaves. The amplitude halves with each one,
  // plus 4: 74, 39, 21.5, 12.75, 8.375 and 6.1875.
  for (int cell = 64, octave = 0; cell >= 2; cell /= 2, ++octave) {
    // Two extra grid points keep ix+1 and iy+1 inside: ix is at most (clos-1)/cell, which is at
    // most clos/cell.
    const int gx = clos / cell + 2, gy = rows / cell + 2;
    std::vector<double> grid(static_cast<std::size_t>(gx) * gy * 3);
    for (double& g : grid) g = unit(random);
    const double amplitude = 70.0 / (1 << octave) + 4.0;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < clos; ++x) {
        const double fx = static_cast<double>(x) / cell, fy = static_cast<double>(y) / cell;
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const double tx = fx - ix, ty = fy - iy;
        // The smoothstep weights 3t²−2t³ have zero slope at each grid line, so the blend has no
        // creases there.
        const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
        for (int c = 0; c < 3; ++c) {
          const auto at = [&](int a, int b) {
            return grid[((static_cast<std::size_t>(b) * gx) + a) * 3 + c];
          };
          const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
          const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
          value[(static_cast<std::size_t>(y) * clos + x) * 3 + c] += amplitude * (top + (bottom - top) * sy);
        }
      }
    }
  }
  // The base lies between 70 and 180.
  const double base = 70 + 110 * (unit(random) + 1) / 2;
  Image image(value.size());
  for (std::size_t k = 0; k < value.size(); ++k) image[k] = sample(base + value[k]);
  return image;
}

// The scene moved right by `shift` pixels, its left edge repeated.
Image shifted(const Image& image, int clos, int rows, int shift) {
  Image out(image.size());
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < clos; ++x) {
      // Columns left of the shift take column 0: with shift 3, columns 0 to 3 all copy column 0.
      const int sx = std::max(0, x - shift);
      for (int c = 0; c < 3; ++c)
        out[(static_cast<std::size_t>(y) * clos + x) * 3 + c] =
            image[(static_cast<std::size_t>(y) * clos + sx) * 3 + c];
    }
  }
  return out;
}

// Gains and offsets per channel: a colour cast over the whole image.
Image cast(const Image& image, const double gain[3], const double offset[3]) {
  Image out(image.size());
  // k % 3 is the channel, because the samples are interleaved.
  for (std::size_t k = 0; k < image.size(); ++k) out[k] = sample(image[k] * gain[k % 3] + offset[k % 3]);
  return out;
}

// A box blur of the given radius.
Image blurred(const Image& image, int clos, int rows, int radius) {
  Image out(image.size());
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < clos; ++x) {
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        int n = 0;
        for (int dy = -radius; dy <= radius; ++dy) {
          for (int dx = -radius; dx <= radius; ++dx) {
            // The edges are clamped, so border pixels repeat, and n is always (2·radius+1)².
            const int sx = std::min(clos - 1, std::max(0, x + dx)),
                      sy = std::min(rows - 1, std::max(0, y + dy));
            sum += image[(static_cast<std::size_t>(sy) * clos + sx) * 3 + c];
            ++n;
          }
        }
        out[(static_cast<std::size_t>(y) * clos + x) * 3 + c] = sample(sum / n);
      }
    }
  }
  return out;
}

// Round spots of one colour, as dust or a reflection in one lens.
Image with_spots(Image image, int clos, int rows, int count, std::mt19937& random) {
  // Each spot draws its own centre, a radius of 2 to 7 and a level of 0 to 255 per channel. Spots
  // near the edge are cut off by the image.
  std::uniform_int_distribution<int> px(0, clos - 1), py(0, rows - 1), radius(2, 7), level(0, 255);
  for (int s = 0; s < count; ++s) {
    const int cx = px(random), cy = py(random), r = radius(random);
    const float colour[3] = {static_cast<float>(level(random)), static_cast<float>(level(random)),
                             static_cast<float>(level(random))};
    for (int y = std::max(0, cy - r); y <= std::min(rows - 1, cy + r); ++y) {
      for (int x = std::max(0, cx - r); x <= std::min(clos - 1, cx + r); ++x) {
        // Pixels of the bounding square outside the circle are skipped.
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
        for (int c = 0; c < 3; ++c) image[(static_cast<std::size_t>(y) * clos + x) * 3 + c] = colour[c];
      }
    }
  }
  return image;
}

// Horizontal stripes of a given contrast over a band of rows, as a scanning or compression fault.
Image with_stripes(Image image, int clos, int y0, int height, int period, double contrast) {
  for (int y = y0; y < y0 + height; ++y) {
    // The band's parity is taken from the absolute row, not from y0: with period 2, rows 4 and 5
    // are scaled by 1+contrast and rows 6 and 7 by 1−contrast.
    const double factor = ((y / period) % 2 == 0) ? 1.0 + contrast : 1.0 - contrast;
    for (int x = 0; x < clos; ++x) {
      for (int c = 0; c < 3; ++c) {
        float& v = image[(static_cast<std::size_t>(y) * clos + x) * 3 + c];
        v = sample(v * factor);
      }
    }
  }
  return image;
}

// The CIE 1976 difference of two sRGB pixels, as the colour check computes it.
double pixel_difference(const float* a, const float* b) {
  const kernels::Colour lab0 = kernels::xyz_to_lab(kernels::srgb_to_xyz({a[0], a[1], a[2]}));
  const kernels::Colour lab1 = kernels::xyz_to_lab(kernels::srgb_to_xyz({b[0], b[1], b[2]}));
  const float l[3] = {lab0.c0, lab0.c1, lab0.c2}, m[3] = {lab1.c0, lab1.c1, lab1.c2};
  return kernels::colour_distance(l, m, 1);
}

// The image with `strength` · direction added to every pixel, times ramp(x) across the image.
Image offset_cast(const Image& image, int clos, const double direction[3], double strength, bool ramp) {
  Image out(image.size());
  for (std::size_t k = 0; k < image.size(); ++k) {
    // k / 3 is the pixel's index, and % clos gives its column.
    const int x = static_cast<int>(k / 3 % clos);
    // With ramp, the strength runs from 0.8 times at the left column to 1.2 times at the right.
    // max(1, clos-1) keeps a one-column image from dividing by zero.
    const double scale = ramp ? 0.8 + 0.4 * x / std::max(1, clos - 1) : 1.0;
    out[k] = sample(image[k] + strength * scale * direction[k % 3]);
  }
  return out;
}

double mean_difference(const Image& a, const Image& b) {
  double sum = 0.0;
  for (std::size_t k = 0; k < a.size(); k += 3) sum += pixel_difference(&a[k], &b[k]);
  // The mean is taken per pixel, stepping three samples at a time; b must be at least as large as
  // a.
  return sum / static_cast<double>(a.size() / 3);
}

struct Size {
  int clos, rows;
};

struct Conditions {
  int Display_Resolution;
  float Ratio;
  float Highest_Lum;
};

}  // namespace

// Each pair here passes clos, rows, the two eyes and a display resolution.
std::vector<CorpusPair> test_pairs() {
  std::vector<CorpusPair> pairs;
  const auto add = [&](std::string name, int clos, int rows, Image a, Image b, int d) {
    CorpusPair pair{std::move(name), "test scene", clos, rows, std::move(a), std::move(b), d};
    pairs.push_back(std::move(pair));
  };
  const Image patterned = from_rgb(test::patterned_image(120, 160, 4));
  Image blue_cast = patterned;
  // The blue channel is set to 255 over a 70 by 70 block, at x 30 to 99 and y 40 to 109.
  for (int y = 40; y < 110; ++y) {
    for (int x = 30; x < 100; ++x) blue_cast[(static_cast<std::size_t>(y) * 120 + x) * 3 + 2] = 255;
  }
  add("test: colour cast", 120, 160, patterned, blue_cast, 1280);
  const Image soft = soft_scene(126, 168, 0);
  Image bar = soft;
  fill_rectangle(bar, 126, 40, 50, 4, 20, 0.0f);
  add("test: dark bar in one eye", 126, 168, soft, bar, 640);
  add("test: soft scene shifted by 2", 126, 168, soft, soft_scene(126, 168, 2), 640);
  add("test: patterned, landscape 640x480", 480, 640, from_rgb(test::patterned_image(480, 640, 1)),
      from_rgb(test::patterned_image(480, 640, 1)), 1280);
  Image grey(84 * 105 * 3, 128.0f);
  Image grey_bar = grey;
  fill_rectangle(grey_bar, 84, 30, 25, 3, 15, 0.0f);
  add("test: grey with a bar", 84, 105, grey, grey_bar, 640);
  // Seeded with 9, and both eyes hold the same noise, so the pair differs nowhere.
  std::mt19937 random(9);
  std::uniform_int_distribution<int> byte(0, 255);
  Image seeded(84 * 105 * 3);
  for (float& v : seeded) v = static_cast<float>(byte(random));
  add("test: identical noise", 84, 105, seeded, seeded, 640);
  return pairs;
}

std::vector<CorpusPair> generated_pairs(int count) {
  // n cycles the size fastest (n % 4), then the conditions every 4 pairs, the content every 20 and
  // the fault every 40, so 320 pairs cover each combination once. For example, n = 137 is 128x160,
  // -d 1920, texture, blurred.
  const Size sizes[] = {{96, 128}, {128, 160}, {160, 120}, {200, 150}};
  const Conditions conditions[] = {{1280, 1.0f, 160.0f},
                                   {640, 1.0f, 160.0f},
                                   {960, 1.0f, 80.0f},
                                   {1280, 0.8f, 300.0f},
                                   {1920, 1.0f, 160.0f}};
  const char* const faults[] = {"identical", "shifted", "cast",      "blurred",
                                "spots",     "stripes", "faint bar", "noise"};
  std::vector<CorpusPair> pairs;
  std::mt19937 random(20261212);
  for (int n = 0; n < count; ++n) {
    const Size size = sizes[n % 4];
    const Conditions view = conditions[(n / 4) % 5];
    const bool photograph = (n / 20) % 2 == 1;
    const int fault = (n / 40) % 8;
    CorpusPair pair;
    pair.clos = size.clos;
    pair.rows = size.rows;
    pair.Display_Resolution = view.Display_Resolution;
    pair.Ratio = view.Ratio;
    pair.Highest_Lum = view.Highest_Lum;
    pair.image0 =
        photograph ? photograph_noise(size.clos, size.rows, random) : texture(size.clos, size.rows, random);
    std::uniform_int_distribution<int> shift(0, 8);
    // Only the shifted fault moves the second eye, by 0 to 8 pixels. The shift is drawn only then,
    // so other faults use no number here.
    const int disparity = fault == 1 ? shift(random) : 0;
    Image second = shifted(pair.image0, size.clos, size.rows, disparity);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::string detail;
    switch (fault) {
      case 2: {
        const double gain[3] = {0.85 + 0.3 * unit(random), 0.85 + 0.3 * unit(random),
                                0.85 + 0.3 * unit(random)};
        const double offset[3] = {30 * unit(random) - 15, 30 * unit(random) - 15, 30 * unit(random) - 15};
        second = cast(second, gain, offset);
        break;
      }
      case 3:
        // Blur radius 1 or 2.
        second = blurred(second, size.clos, size.rows, 1 + static_cast<int>(random() % 2));
        break;
      case 4:
        second = with_spots(second, size.clos, size.rows, 1 + static_cast<int>(random() % 6), random);
        break;
      case 5: {
        // The band is 8 to 47 rows high and starts no lower than rows-height-1, so it fits. The
        // period is 1 to 4 rows and the contrast 0.05 to 0.35.
        const int height = 8 + static_cast<int>(random() % 40);
        second = with_stripes(second, size.clos, static_cast<int>(random() % (size.rows - height)), height,
                              1 + static_cast<int>(random() % 4), 0.05 + 0.3 * unit(random));
        break;
      }
      case 6: {
        // A vertical bar a little darker or brighter than what it covers: contours near visibility.
        const int width = 2 + static_cast<int>(random() % 5), height = 10 + static_cast<int>(random() % 30);
        // Start positions are drawn below clos-width and rows-height, so the bar fits.
        const int x0 = static_cast<int>(random() % (size.clos - width)),
                  y0 = static_cast<int>(random() % (size.rows - height));
        // The factor is ±(0.03 to 0.33), making the bar 3 to 33 per cent darker or brighter.
        const double factor = (random() % 2 == 0 ? 1.0 : -1.0) * (0.03 + 0.3 * unit(random));
        for (int y = y0; y < y0 + height; ++y) {
          for (int x = x0; x < x0 + width; ++x) {
            for (int c = 0; c < 3; ++c) {
              float& v = second[(static_cast<std::size_t>(y) * size.clos + x) * 3 + c];
              v = sample(v * (1.0 + factor));
            }
          }
        }
        break;
      }
      case 7: {
        // Gaussian noise with a standard deviation of 2 to 12, drawn once per pair, added to every
        // sample.
        std::normal_distribution<double> noise(0.0, 2.0 + 10.0 * unit(random));
        for (float& v : second) v = sample(v + noise(random));
        break;
      }
      default:
        break;
    }
    pair.kind = faults[fault];
    pair.image1 = std::move(second);
    // For example, "texture shifted 5px 128x160 -d 640 #45", where the pixel count appears only
    // for the shifted fault.
    pair.name = std::string(photograph ? "photo" : "texture") + " " + faults[fault] +
                (fault == 1 ? " " + std::to_string(disparity) + "px" : "") + " " + std::to_string(size.clos) +
                "x" + std::to_string(size.rows) + " -d " + std::to_string(view.Display_Resolution) + " #" +
                std::to_string(n);
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

std::vector<CorpusPair> cast_sweep_pairs(int count) {
  const Size sizes[] = {{96, 128}, {128, 160}, {160, 120}, {200, 150}};
  const int resolutions[] = {1280, 640, 960};
  std::vector<CorpusPair> pairs;
  std::mt19937 random(25);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int n = 0; n < count; ++n) {
    CorpusPair pair;
    const Size size = sizes[n % 4];
    pair.clos = size.clos;
    pair.rows = size.rows;
    // The resolution changes every 4 pairs over three values; the content alternates with each
    // pair, and the ramp every two pairs.
    pair.Display_Resolution = resolutions[(n / 4) % 3];
    const bool photograph = n % 2 == 1;
    pair.image0 =
        photograph ? photograph_noise(size.clos, size.rows, random) : texture(size.clos, size.rows, random);
    double direction[3] = {unit(random), unit(random), unit(random)};
    const double norm =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    for (double& d : direction) d /= norm;
    const bool ramp = (n / 2) % 2 == 1;
    // The targets spread evenly from 23 to 27 ΔE over the sweep. A count of 5 gives 23, 24, 25, 26
    // and 27, and a count of 1 gives 23.
    const double target = 23.0 + 4.0 * n / std::max(1, count - 1);
    // The strength whose mean difference is the target, by bisection: the difference grows with it.
    double low = 0.0, high = 255.0;
    // Thirty halvings narrow 0–255 to about 2.4e-7. The middle becomes low when its difference is
    // below the target, and high otherwise.
    for (int step = 0; step < 30; ++step) {
      const double middle = (low + high) / 2;
      (mean_difference(pair.image0, offset_cast(pair.image0, size.clos, direction, middle, ramp)) < target
           ? low
           : high) = middle;
    }
    // Uses the middle of the final bracket as the strength.
    pair.image1 = offset_cast(pair.image0, size.clos, direction, (low + high) / 2, ramp);
    pair.kind = "cast near 25";
    char name[160];
    std::snprintf(name, sizeof name, "%s cast %s %.2f dE %dx%d -d %d #%d", photograph ? "photo" : "texture",
                  ramp ? "ramp" : "flat", target, size.clos, size.rows, pair.Display_Resolution, n);
    pair.name = name;
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

}  // namespace quorva::bench
