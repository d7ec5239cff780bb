// Parallax as an angle of view: a disparity of p pixels, seen from a distance of Display_Resolution · Ratio
// pixels, subtends atan(p / distance). π is taken as 3.1415926, as the viewing geometry takes it.
#pragma once

#include <cmath>

namespace quorva {

constexpr double kRadiansPerDegree = 3.1415926 / 180.0;

// The viewing distance in pixels of the display.
inline double viewing_distance_pixels(int Display_Resolution, float Ratio) {
  return static_cast<double>(Display_Resolution) * Ratio;
}

inline double parallax_degrees(double pixels, double distance_pixels) {
  return std::atan(pixels / distance_pixels) / kRadiansPerDegree;
}

inline double parallax_pixels(double degrees, double distance_pixels) {
  return std::tan(degrees * kRadiansPerDegree) * distance_pixels;
}

}  // namespace quorva
