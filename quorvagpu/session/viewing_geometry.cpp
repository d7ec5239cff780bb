#include "quorvagpu/viewing_geometry.h"

#include <cmath>

#include "quorvagpu/method_constants.h"

namespace quorva {
namespace {

constexpr double kOneDegree = kReferencePi / 180;
constexpr double kTwoAndAHalfArcminutes = kReferencePi / 4320;

double pixels_per_degree(int Display_Resolution, float Ratio) {
  return std::tan(kOneDegree) * Display_Resolution * static_cast<double>(Ratio);
}

}  // namespace

bool window_fits_in_int(int Display_Resolution, float Ratio) {
  // 2 · ppd − 1 must stay below 2^31.
  return pixels_per_degree(Display_Resolution, Ratio) < 1073741824.0;
}

ViewingGeometry compute_viewing_geometry(int Display_Resolution, float Ratio) {
  return geometry_of_window(2 * static_cast<int>(pixels_per_degree(Display_Resolution, Ratio)) - 1);
}

ViewingGeometry geometry_of_window(int windowsize) {
  ViewingGeometry g;
  g.windowsize = windowsize;
  g.level_cutoff = static_cast<int>(std::tan(kOneDegree) / std::tan(kTwoAndAHalfArcminutes));
  bool start_chosen = false;
  for (int e = 1; e <= kMaxLevels; ++e) {
    // The level size in double, as the method counts levels; the library sizes the filters of the same
    // levels with the quotient rounded to float first (filter_bank.h). The method states both; they agree
    // for every window below 2^24, where the quotient is exact in float.
    const int level_size = 2 * static_cast<int>(std::floor(g.windowsize / std::ldexp(1.0, e))) + 1;
    if (level_size < 3) break;
    ++g.endlevel;
    if (level_size < g.level_cutoff && !start_chosen) {
      g.startlevel = e - 1;
      start_chosen = true;
    }
  }
  return g;
}

}  // namespace quorva
