// The view matcher: its accuracy on a calibrated stereo pair with ground truth (Debian's python3-skimage
// "motorcycle", written by scripts/prepare-parallax-bench.sh) at full, half and quarter size, and its time
// beside the checks' own on a generated 1920 × 1080 pair, both measured in the same iteration.
#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "checks/compare_workspace.h"
#include "checks/contour_check.h"
#include "checks/lumcolor_check.h"
#include "device/host_backend.h"
#include "parallax/view_matcher.h"
#include "quorvagpu/judgement.h"
#include "quorvagpu/method_constants.h"
#include "quorvagpu/viewing_geometry.h"
#include "stage_timing_backend.h"
#include "support/stereo_scene.h"

namespace quorva::bench {
namespace {

struct Plane {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<float> values;
};

bool read_plane(const std::string& path, Plane& plane) {
  auto in = OIIO::ImageInput::open(path);
  if (!in) return false;
  plane.width = in->spec().width;
  plane.height = in->spec().height;
  plane.channels = in->spec().nchannels;
  plane.values.resize(static_cast<std::size_t>(plane.width) * plane.height * plane.channels);
  // Floats as stored: 8-bit samples become 0–255 through the scale below, the disparity stays in pixels.
  if (!in->read_image(0, 0, 0, plane.channels, OIIO::TypeDesc::FLOAT, plane.values.data())) return false;
  if (in->spec().format == OIIO::TypeDesc::UINT8) {
    for (float& v : plane.values) v = std::round(v * 255.0f);
  }
  return true;
}

// Averages factor × factor blocks; a ground-truth block with an unknown pixel is unknown, and its disparity
// shrinks with the image.
Plane reduced(const Plane& p, int factor, bool disparity) {
  Plane r;
  r.width = p.width / factor;
  r.height = p.height / factor;
  r.channels = p.channels;
  r.values.resize(static_cast<std::size_t>(r.width) * r.height * r.channels);
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      for (int c = 0; c < p.channels; ++c) {
        double sum = 0;
        for (int v = 0; v < factor; ++v) {
          for (int u = 0; u < factor; ++u)
            sum += p.values[((static_cast<std::size_t>(y) * factor + v) * p.width + x * factor + u) *
                                p.channels +
                            c];
        }
        const double mean = sum / (factor * factor);
        r.values[(static_cast<std::size_t>(y) * r.width + x) * r.channels + c] =
            disparity ? static_cast<float>(mean / factor) : static_cast<float>(std::round(mean));
      }
    }
  }
  return r;
}

// Pixels of the left image that the right one shows: known truth, a match inside the image, and no
// nearer point to their right that lands at or left of their match (which would hide them).
std::vector<bool> visible_in_right(const Plane& truth) {
  std::vector<bool> visible(truth.values.size(), false);
  for (int y = 0; y < truth.height; ++y) {
    double leftmost = INFINITY;
    for (int x = truth.width - 1; x >= 0; --x) {
      const float d = truth.values[static_cast<std::size_t>(y) * truth.width + x];
      if (!std::isfinite(d)) continue;
      const double landing = static_cast<float>(x) - d;
      visible[static_cast<std::size_t>(y) * truth.width + x] = landing >= 0 && landing < leftmost + 0.5;
      leftmost = std::min(leftmost, landing);
    }
  }
  return visible;
}

void BM_Motorcycle(benchmark::State& state, int factor) {
  const std::string folder = QUORVA_MOTORCYCLE_DIR;
  Plane left, right, truth;
  if (!read_plane(folder + "/left.ppm", left) || !read_plane(folder + "/right.ppm", right) ||
      !read_plane(folder + "/disparity.pfm", truth)) {
    state.SkipWithError("no motorcycle pair: run scripts/prepare-parallax-bench.sh");
    return;
  }
  if (factor > 1) {
    left = reduced(left, factor, false);
    right = reduced(right, factor, false);
    truth = reduced(truth, factor, true);
  }
  float largest = 0;
  for (float d : truth.values) largest = std::isfinite(d) ? std::max(largest, d) : largest;
  ParallaxSettings settings;
  settings.min_disparity = -static_cast<int>(std::ceil(largest)) - 4;  // ours is x_right − x_left
  settings.max_disparity = 0;
  settings.comfort = 1e9f;
  settings.window = 21;
  const std::vector<bool> visible = visible_in_right(truth);
  device::HostBackend host;
  for (auto _ : state) {
    ParallaxFindings f;
    const auto start = std::chrono::steady_clock::now();
    if (!match_views(host, left.values.data(), right.values.data(), left.width, left.height, settings, f,
                     device::HostBackend::kMaxThreadsPerBlock)) {
      state.SkipWithError("matching failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::size_t counted = 0, off1 = 0, off2 = 0;
    for (std::size_t i = 0; i < visible.size(); ++i) {
      if (!visible[i]) continue;
      ++counted;
      // Occluded estimates have no disparity: they count as wrong.
      const double error =
          std::isnan(f.disparity[i]) ? INFINITY : std::fabs(-f.disparity[i] - truth.values[i]);
      off1 += error > 1;
      off2 += error > 2;
    }
    state.counters["width"] = left.width;
    state.counters["off_1px_pct"] = 100.0 * static_cast<double>(off1) / static_cast<double>(counted);
    state.counters["off_2px_pct"] = 100.0 * static_cast<double>(off2) / static_cast<double>(counted);
    state.counters["interpolated_pct"] = 100.0 * f.interpolated_share;
    state.counters["occluded_pct"] = 100.0 * f.occluded_share;
  }
}

// Seconds of wall time and of processor time (all threads) of everything run through `timing`, and each
// kernel's processor time as a counter of its own (what it cost, however busy the machine was).
void count_time(benchmark::State& state, const StageTimingBackend& timing, const std::string& prefix,
                bool per_kernel) {
  double wall = 0.0, cpu = 0.0;
  for (const auto& entry : timing.seconds()) wall += entry.second;
  for (const auto& [operation, seconds] : timing.cpu_seconds()) {
    cpu += seconds;
    if (per_kernel) state.counters[operation] = seconds;
  }
  state.counters[prefix + "_s"] = wall;
  state.counters[prefix + "_cpu_s"] = cpu;
}

// A generated 1920 × 1080 pair as the program sees it at the defaults (search ±45 pixels): the matching,
// then both checks on the first eye and the compensated second eye, in portrait. The matcher runs in the
// host's forms of its kernels, or in their element forms (the matcher before it had host forms), the checks
// always in the host's forms; each kernel of the matcher is timed on its own.
void BM_MatchBesideChecks(benchmark::State& state, device::HostForms matcher_forms) {
  const int width = 1920, height = 1080;
  const test::StereoScene scene = test::make_stereo_scene(
      width, height,
      {{0, 0, 0, 0, 6, 0, 1, true}, {300, 200, 600, 500, -8, 0, 2}, {1000, 400, 500, 400, -15, 0, 3}});
  const std::vector<float> first = test::to_floats(scene.first);
  const std::vector<float> second = test::to_floats(scene.second);
  const JudgementConditions defaults;
  const ViewingGeometry geometry = compute_viewing_geometry(defaults.Display_Resolution, defaults.Ratio);
  ParallaxSettings settings;
  settings.comfort = 22.3f;
  settings.min_disparity = -45;
  settings.max_disparity = 45;
  settings.window = geometry.windowsize;
  device::HostBackend host;
  device::HostBackend matcher_host(matcher_forms);
  StageTimingBackend matcher(matcher_host);
  StageTimingBackend checks(host);
  const int T = device::HostBackend::kMaxThreadsPerBlock;
  const auto portrait = [&](const std::vector<float>& image) {
    std::vector<float> out(image.size());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c)
          out[(static_cast<std::size_t>(x) * height + y) * 3 + c] =
              image[(static_cast<std::size_t>(y) * width + x) * 3 + c];
      }
    }
    return out;
  };
  for (auto _ : state) {
    ParallaxFindings f;
    matcher.reset();
    checks.reset();
    const auto start = std::chrono::steady_clock::now();
    if (!match_views(matcher, first.data(), second.data(), width, height, settings, f, T)) {
      state.SkipWithError("matching failed");
      return;
    }
    const auto matched = std::chrono::steady_clock::now();
    const std::vector<float> image0 = portrait(first);
    const std::vector<float> image1 = portrait(f.compensated);
    CompareWorkspace ws;
    std::fflush(stdout);
    const auto checks_start = std::chrono::steady_clock::now();
    if (!create_workspace(checks, ws, height, width, geometry.windowsize, geometry.endlevel,
                          geometry.startlevel)) {
      state.SkipWithError("cannot create the workspace");
      return;
    }
    const int lumcolor = lumcolor_check(checks, ws, image0.data(), image1.data(), kLumColorThreshold, T);
    const int contour = lumcolor == 0 ? contour_check(checks, ws, defaults.Highest_Lum, kThresholdHigh,
                                                      kThresholdLow, defaults.Sampe_rate, T)
                                      : 0;
    release_workspace(checks, ws);
    const auto done = std::chrono::steady_clock::now();
    const double match_s = std::chrono::duration<double>(matched - start).count();
    const double checks_s = std::chrono::duration<double>(done - checks_start).count();
    state.SetIterationTime(match_s);
    state.counters["match_s"] = match_s;
    state.counters["checks_s"] = checks_s;
    state.counters["passes_both"] = lumcolor == 0 && contour == 0;
    count_time(state, matcher, "matcher", true);
    count_time(state, checks, "checks_kernels", false);
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Motorcycle, full, 1)
    ->Name("Parallax/motorcycle_full")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(BM_Motorcycle, half, 2)
    ->Name("Parallax/motorcycle_half")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(BM_Motorcycle, quarter, 4)
    ->Name("Parallax/motorcycle_quarter")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(BM_MatchBesideChecks, host_forms, device::HostForms::fast)
    ->Name("Parallax/match_beside_checks_1920x1080")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(BM_MatchBesideChecks, element_forms, device::HostForms::element)
    ->Name("Parallax/match_beside_checks_1920x1080_element_matcher")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace quorva::bench
