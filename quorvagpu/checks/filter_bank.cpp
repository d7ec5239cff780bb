/*
 * Builds the pyramid's level sizes and low-pass filters on the host. Each level's radius is half
 * the previous one, and its filter plane samples a raised-cosine edge of that radius around the
 * plane's centre. to_fourier_order then moves a centred plane's centre to index 0.
 */
#include "checks/filter_bank.h"

#include <cmath>

#include "quorvagpu/method_constants.h"

namespace quorva {
namespace {

float raised_cosine_edge(float dist, float r, float t) {
  const double d = dist, radius = r, width = t;
  // The edge width is t = 2r/3; with r = 8, distances up to about 5.33 give 1, beyond about 10.67
  // give 0, and at d = 8 the cosine argument is π/2, giving 0.5.
  if (d <= radius - width / 2) return 1.0f;
  if (d <= radius + width / 2) {
    return static_cast<float>((std::cos((d - radius + width / 2) * kReferencePi / width) + 1.0) * 0.5);
  }
  return 0.0f;
}

}  // namespace

int level_windowsize(int windowsize, int k) {
  return static_cast<int>(std::floor(filter_radius(windowsize, k)) * 2 + 1);
}

float filter_radius(int windowsize, int k) { return static_cast<float>(windowsize / std::ldexp(1.0, k + 1)); }

std::vector<float> radial_filter(int windowsize, int k) {
  const float r = filter_radius(windowsize, k);
  const float t = static_cast<float>(static_cast<double>(r) * 0.6666666666666666);
  std::vector<float> plane(static_cast<std::size_t>(windowsize) * windowsize);
  for (int i = 0; i < windowsize; ++i) {
    // For windowsize 9, i = 4 gives 5 − 4.5 − 0.5 = 0, so the centre falls on cell 4; for even
    // sizes it falls between cells.
    const double di = (i + 1) - windowsize / 2.0 - 0.5;
    for (int j = 0; j < windowsize; ++j) {
      const double dj = (j + 1) - windowsize / 2.0 - 0.5;
      const float dist = static_cast<float>(std::pow(std::pow(di, 2.0) + std::pow(dj, 2.0), 0.5));
      plane[static_cast<std::size_t>(i) * windowsize + j] = raised_cosine_edge(dist, r, t);
    }
  }
  return plane;
}

std::vector<float> to_fourier_order(const std::vector<float>& centred, int windowsize) {
  const int h = static_cast<int>(std::floor(windowsize / 2.0));
  const int e = windowsize - h;
  // For windowsize 5, h is 2 and e is 3, so indices 2, 3, 4 move to 0, 1, 2 and indices 0, 1 move
  // to 3, 4.
  auto moved = [&](int i) { return i < h ? i + e : i - h; };
  std::vector<float> reordered(centred.size());
  for (int i = 0; i < windowsize; ++i) {
    for (int j = 0; j < windowsize; ++j) {
      reordered[static_cast<std::size_t>(moved(i)) * windowsize + moved(j)] =
          centred[static_cast<std::size_t>(i) * windowsize + j];
    }
  }
  return reordered;
}

}  // namespace quorva
