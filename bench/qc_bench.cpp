// What --qc adds to --parallax compensate: on a generated 1920 × 1080 pair at the defaults, the processor
// time (all threads) of the matching and both checks on the compensated pair, and beside it, in the same
// iteration, that of the QC pass. Processor time, since a shared machine disturbs wall time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "quorvagpu/findings.h"
#include "quorvagpu/judgement.h"
#include "quorvagpu/parallax.h"
#include "quorvagpu/stereo_qc.h"
#include "quorvagpu/viewing_geometry.h"
#include "quorvagpu/visual_angle.h"
#include "support/qc_scene.h"
#include "support/stereo_scene.h"

namespace quorva::bench {
namespace {

double process_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  // Seconds plus nanoseconds scaled by 1e-9: 2 s and 500,000,000 ns give 2.5.
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The image turned to portrait, as the checks take a landscape pair.
std::vector<float> portrait(const std::vector<float>& image, int width, int height) {
  // Pixel (x, y) moves to row x, column y of a height-wide image; with width 1920 and height 1080,
  // pixel (5, 2) goes from float (2·1920+5)·3 = 11535 to (5·1080+2)·3 = 16206.
  std::vector<float> out(image.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        out[(static_cast<std::size_t>(x) * height + y) * 3 + c] =
            image[(static_cast<std::size_t>(y) * width + x) * 3 + c];
  return out;
}

void BM_QcBesideCompensate(benchmark::State& state) {
  const int width = 1920, height = 1080;
  // The pair is rendered once, outside the loop, so its rendering is never timed.
  const test::QcPair pair = test::render_qc_pair(width, height, test::ordinary_layers(width, height));
  const std::vector<float> first = test::to_floats(pair.first);
  const std::vector<float> second = test::to_floats(pair.second);
  const JudgementConditions defaults;
  const ViewingGeometry g = compute_viewing_geometry(defaults.Display_Resolution, defaults.Ratio);
  const double distance = viewing_distance_pixels(defaults.Display_Resolution, defaults.Ratio);
  ParallaxSettings settings;
  // Comfort in degrees becomes pixels at the viewing distance; the search spans twice that each
  // way, rounded up, so a comfort of 22.3 gives ±45.
  settings.comfort = static_cast<float>(parallax_pixels(defaults.parallax.comfort_degrees, distance));
  settings.max_disparity = static_cast<int>(std::ceil(2 * settings.comfort));
  settings.min_disparity = -settings.max_disparity;
  settings.window = g.windowsize;
  Session session;
  const WindowGeometry window{g.windowsize, g.startlevel, g.endlevel};
  CheckOptions options;
  // The first eye never changes, so it is turned once here; only the compensated second eye is
  // turned inside the loop.
  const std::vector<float> image0 = portrait(first, width, height);
  for (auto _ : state) {
    // The compensate phase counts the matching, the portrait turn and both the prepare and the
    // assess calls.
    const double start = process_seconds();
    ParallaxFindings matching;
    if (!Binocular_ParallaxCompensate_Export(first.data(), second.data(), width, height, settings, matching)
             .ok) {
      state.SkipWithError("matching failed");
      return;
    }
    const std::vector<float> image1 = portrait(matching.compensated, width, height);
    Geometry prepared;
    Findings findings;
    // Assess runs only when prepare reports ok, on the same session object kept across iterations.
    if (!session.prepare(height, width, window, prepared).ok ||
        !session.assess({image0.data(), image1.data(), height, width, true}, window, options, findings).ok) {
      state.SkipWithError("the checks failed");
      return;
    }
    const double compensated = process_seconds();
    StereoQc qc;
    // The QC pass reads the landscape originals and the matching's findings, not the portrait
    // images.
    if (!assess_stereo_qc(first.data(), second.data(), width, height, matching, settings, {distance}, {}, qc)
             .ok) {
      state.SkipWithError("the QC pass failed");
      return;
    }
    const double done = process_seconds();
    // The reported time is the QC pass alone.
    state.SetIterationTime(done - compensated);
    state.counters["compensate_cpu_s"] = compensated - start;
    state.counters["qc_cpu_s"] = done - compensated;
    // A compensate phase of 2.0 s and a QC pass of 0.3 s give 15.
    state.counters["qc_share_percent"] = 100 * (done - compensated) / (compensated - start);
  }
}

}  // namespace

// One iteration per repetition, so each of the three repetitions reports a single pass.
BENCHMARK(BM_QcBesideCompensate)
    ->Name("Qc/added_to_compensate_1920x1080")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace quorva::bench
