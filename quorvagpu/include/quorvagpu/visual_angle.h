// Distances on the display as angles of view: p pixels, seen from a distance of Display_Resolution · Ratio
// pixels, subtend atan(p / distance). π is the method's, so that these degrees round as the viewing
// geometry's do; the program's reports and the QC pass use these alone.
#pragma once

#include <cmath>

#include "quorvagpu/method_constants.h"

namespace quorva {

constexpr double kRadiansPerDegree = kReferencePi / 180.0;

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
