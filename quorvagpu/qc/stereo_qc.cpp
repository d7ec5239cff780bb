// The QC pass: points matched in two dimensions give the geometry, the parallax range, the colour and the
// sharpness; the dense matching, on a pair whose geometry it can follow, gives the marks one eye alone
// shows, the window violations, the eyes' order and where matching failed.
#include "quorvagpu/stereo_qc.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "checks/device_selection.h"
#include "device/runtime.h"
#include "device/stop_on_request.h"
#include "parallax/view_matcher.h"
#include "qc/one_eye_marks.h"
#include "qc/point_matching.h"
#include "qc/point_measures.h"
#include "qc/qc_findings.h"
#include "qc/scene_structure.h"
#include "quorvagpu/visual_angle.h"

namespace quorva {
namespace {

// The row matcher follows content the second eye shows up to about a pixel higher or lower; beyond that,
// the dense findings are made on the second eye with its geometry corrected.
constexpr double kRowMatcherTolerance = 1.0;

double largest_vertical_offset(const QcGeometry& g, int width, int height) {
  double largest = 0;
  for (const int x : {0, width - 1})
    for (const int y : {0, height - 1})
      largest = std::max(largest, std::fabs(qc::vertical_offset_at(g, width, height, x, y)));
  return largest;
}

// The second eye moved, turned and scaled back onto the first, sampled between pixels (the edge repeated);
// `outside` marks the pixels whose content lies beyond the second eye's image.
std::vector<float> corrected_geometry(const float* second, int width, int height, const QcGeometry& g,
                                      std::vector<bool>& outside) {
  const double t = g.rotation_deg * kRadiansPerDegree;
  const double cos_part = g.scale * std::cos(t);  // 1 + c
  const double sin_part = g.scale * std::sin(t);  // −b
  const double cx = 0.5 * (width - 1);
  const double cy = 0.5 * (height - 1);
  std::vector<float> out(static_cast<std::size_t>(width) * height * 3);
  outside.assign(static_cast<std::size_t>(width) * height, false);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double xc = x - cx;
      const double yc = y - cy;
      const double ux = cx + cos_part * xc + sin_part * yc;
      const double uy = cy - sin_part * xc + cos_part * yc + g.vertical_offset_px;
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      outside[i] = ux < 0 || uy < 0 || ux > width - 1 || uy > height - 1;
      const double sx = std::clamp(ux, 0.0, width - 1.0);
      const double sy = std::clamp(uy, 0.0, height - 1.0);
      const int x0 = std::min(static_cast<int>(sx), width - 2);
      const int y0 = std::min(static_cast<int>(sy), height - 2);
      const double fx = sx - x0;
      const double fy = sy - y0;
      for (int c = 0; c < 3; ++c) {
        const auto at = [&](int u, int v) {
          return second[3 * (static_cast<std::size_t>(v) * width + u) + c];
        };
        const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
        const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
        out[3 * i + c] = static_cast<float>(top * (1 - fy) + bottom * fy);
      }
    }
  }
  return out;
}

double reliable_share(const ParallaxFindings& m) {
  if (m.kinds.empty()) return 0;
  const auto reliable = std::count(m.kinds.begin(), m.kinds.end(), ParallaxPixel::kReliable);
  return static_cast<double>(reliable) / static_cast<double>(m.kinds.size());
}

// A launch the stop flag refused is a stop, not a fault of the device.
Status failure(const char* what, const device::StopOnRequest& backend) {
  return backend.stopped() ? stopped_on_request() : failed(what);
}

bool centre_within(const QcRegion& box, const std::vector<QcRegion>& regions) {
  const int x = box.x + box.width / 2;
  const int y = box.y + box.height / 2;
  return std::any_of(regions.begin(), regions.end(), [x, y](const QcRegion& r) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  });
}

// Where no point found a match of its own over an area of several windows (a repetitive pattern), what the
// dense matching seems to show is no finding of the pair: only that it failed. A mark one eye alone shows
// fails the matching too, but in a window or two.
void keep_reliably_matched(qc::SceneFindings& scene, int window) {
  std::vector<QcRegion> unreliable;
  for (const QcRegion& r : scene.unreliable.ambiguous)
    if (static_cast<long long>(r.width) * r.height >= 3LL * window * window) unreliable.push_back(r);
  const auto in_unreliable = [&unreliable](const auto& found) {
    return centre_within(found.box, unreliable);
  };
  scene.marks.erase(std::remove_if(scene.marks.begin(), scene.marks.end(), in_unreliable), scene.marks.end());
  scene.violations.erase(std::remove_if(scene.violations.begin(), scene.violations.end(), in_unreliable),
                         scene.violations.end());
}

}  // namespace

double colour_departure_percent(const QcColour& c, int* channel) {
  int worst = 0;
  double worst_percent = 0;
  for (int ch = 0; ch < 3; ++ch) {
    const double mean = c.first_mean[ch];
    if (!(mean > 0)) continue;
    const double ratio = (c.gain[ch] * mean + c.offset[ch]) / mean;
    const double percent = (ratio / c.brightness_ratio - 1) * 100;
    if (std::fabs(percent) > std::fabs(worst_percent)) {
      worst = ch;
      worst_percent = percent;
    }
  }
  if (channel != nullptr) *channel = worst;
  return worst_percent;
}

const char* StereoQc::status() const {
  bool warning = false;
  for (const QcFinding& f : findings) {
    if (f.severity == QcSeverity::kFault) return "faults";
    warning = true;
  }
  return warning ? "warnings" : "pass";
}

Status assess_stereo_qc(const float* first, const float* second, int width, int height,
                        const ParallaxFindings& matching, const ParallaxSettings& settings,
                        const QcViewing& viewing, const QcLimits& limits, StereoQc& qc,
                        const std::atomic<bool>* stop) try {
  qc = StereoQc{};
  device::DeviceProperties device = selected_device();
  if (device.maxThreadsPerBlock <= 0 && !select_device(device::runtime(), device, MessageSink{}))
    return failed("no usable device for the QC pass");
  device::StopOnRequest backend(device::runtime(), stop);
  const int T = device.maxThreadsPerBlock;
  const std::vector<float> first_luminance = qc::luminance_plane(first, width, height);
  const std::vector<float> second_luminance = qc::luminance_plane(second, width, height);
  std::vector<qc::PointMatch> points;
  if (!qc::match_points(backend, first_luminance, second_luminance, width, height, settings.min_disparity,
                        settings.max_disparity, qc::vertical_search(width, height), T, points)) {
    return failure("the QC's points could not be matched (device memory or a copy failed)", backend);
  }
  std::vector<bool> consistent;
  qc.geometry = qc::measure_geometry(points, width, height, consistent);
  qc.textured_points = static_cast<int>(std::count(consistent.begin(), consistent.end(), true));
  qc.parallax = qc::measure_parallax(points, consistent, viewing.distance_pixels);
  qc.colour = qc::measure_colour(first, second, width, height, points, consistent);
  qc.sharpness_measured =
      qc.colour.measured && qc::measure_sharpness(first_luminance, second_luminance, width, height, points,
                                                  consistent, qc.colour.brightness_ratio, qc.sharpness_ratio);

  const ParallaxFindings* dense = &matching;
  const float* matched_second = second;
  std::vector<float> corrected;
  ParallaxFindings rematched;
  if (qc.geometry.measured && largest_vertical_offset(qc.geometry, width, height) > kRowMatcherTolerance) {
    std::vector<bool> outside;
    corrected = corrected_geometry(second, width, height, qc.geometry, outside);
    matched_second = corrected.data();
    if (!match_views(backend, first, corrected.data(), width, height, settings, rematched, T))
      return failure("the views could not be matched again with the geometry corrected", backend);
    // What the second eye's image does not hold is seen by the first eye alone.
    for (std::size_t i = 0; i < outside.size(); ++i) {
      if (!outside[i]) continue;
      rematched.kinds[i] = ParallaxPixel::kOccluded;
      rematched.disparity[i] = NAN;
    }
    dense = &rematched;
  }
  qc.reliable_share = reliable_share(*dense);
  qc::SceneFindings scene;
  if (!qc::find_one_eye_marks(backend, first, matched_second, *dense, qc.colour, settings.window,
                              limits.one_eye_contrast.warning, T, scene.marks)) {
    return failure("the one-eye differences could not be computed (device memory or a copy failed)", backend);
  }
  const double least_px = parallax_pixels(limits.window_violation_degrees.warning, viewing.distance_pixels);
  scene.violations = qc::window_violations(*dense, settings.window, settings.min_disparity, least_px);
  // A violation the dense matching shows must be seen by a point matched on its own there too: a repetitive
  // pattern at the edge can give the dense matching any parallax.
  const auto unconfirmed = [&](const qc::EdgeViolation& v) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const qc::PointMatch& p = points[i];
      if (consistent[i] && p.y1 >= v.box.y && p.y1 < v.box.y + v.box.height &&
          p.x1 >= v.box.x - settings.window && p.x1 < v.box.x + v.box.width + settings.window &&
          static_cast<double>(p.x2) - p.x1 < -0.5 * least_px)
        return false;
    }
    return true;
  };
  scene.violations.erase(std::remove_if(scene.violations.begin(), scene.violations.end(), unconfirmed),
                         scene.violations.end());
  scene.order = qc::occlusion_order(first, *dense);
  std::vector<qc::TriedPoint> tried;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const qc::PointMatch& p = points[i];
    tried.push_back({p.x1, p.y1, consistent[i], p.found() && !p.distinct()});
  }
  scene.unreliable = qc::unreliable_matching(first_luminance, *dense, tried, settings.window);
  scene.excessive = dense->excessive;
  keep_reliably_matched(scene, settings.window);
  qc::add_findings(qc, scene, width, height, viewing, limits);
  return {};
} catch (const std::bad_alloc&) {
  return failed("out of memory in the QC pass");
}

}  // namespace quorva
