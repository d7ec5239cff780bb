// The measures the matched points give: the second eye's geometry (vertical offset, rotation, scale) from
// the points' vertical parallax, the parallax range from their horizontal parallax, the colour from the mean
// colours around them, and the sharpness from their fine detail.
#pragma once

#include <vector>

#include "qc/point_matching.h"
#include "quorvagpu/stereo_qc.h"

namespace quorva::qc {

// Fits y_second − y_first = a + b·x + c·y (x, y about the image centre) over the distinct points, robustly:
// a similarity of the second eye moves a point down by a + b·x + c·y, with b = −scale·sin(rotation) and
// c = scale·cos(rotation) − 1 (rotation counter-clockwise as seen). Horizontal parallax holds the depth and
// so says nothing of the geometry. `consistent` marks the points that agree with the fit.
QcGeometry measure_geometry(const std::vector<PointMatch>& points, int width, int height,
                            std::vector<bool>& consistent);

// The vertical offset the fitted geometry gives at (x, y).
double vertical_offset_at(const QcGeometry& g, int width, int height, double x, double y);

// Percentiles of the consistent points' horizontal parallax, and the shift of the second eye that centres
// the range on the screen plane.
QcParallax measure_parallax(const std::vector<PointMatch>& points, const std::vector<bool>& consistent,
                            double distance_pixels);

// Per channel, second = gain · first + offset over the mean colours of the consistent points'
// neighbourhoods (those without clipped samples), fitted robustly; the brightness ratio of their luminance.
QcColour measure_colour(const float* first, const float* second, int width, int height,
                        const std::vector<PointMatch>& points, const std::vector<bool>& consistent);

// The median over the consistent points of the second eye's fine-detail energy over the first's (what a
// 3 × 3 mean removes), the second's divided by the square of the brightness ratio. False with no such point.
bool measure_sharpness(const std::vector<float>& first_luminance, const std::vector<float>& second_luminance,
                       int width, int height, const std::vector<PointMatch>& points,
                       const std::vector<bool>& consistent, double brightness_ratio, double& ratio);

}  // namespace quorva::qc
