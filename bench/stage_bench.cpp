// The two checks of one run, called as the program calls them, with the time of every stage: which stage
// the run waits for, and how close the heavy ones come to the machine's peak.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "checks/compare_workspace.h"
#include "checks/contour_check.h"
#include "checks/lumcolor_check.h"
#include "device/host_backend.h"
#include "kernels/kernel_list.h"
#include "quorvagpu/judgement.h"
#include "quorvagpu/method_constants.h"
#include "quorvagpu/viewing_geometry.h"
#include "stage_figures.h"
#include "stage_timing_backend.h"
#include "support/bmp_writer.h"

namespace quorva::bench {
namespace {

// The stage each timed operation belongs to: the memory operations, and every kernel of the list.
const std::map<std::string, std::string> kStageOf = {{"upload", "upload"},
                                                     {"memset", "clearing"},
                                                     {"copy back", "merge and count"},
#define QUORVA_STAGE_OF(handle, body, Args, stage) {#body, stage},
                                                     QUORVA_KERNEL_LIST(QUORVA_STAGE_OF)
#undef QUORVA_STAGE_OF
};

// The same scene for both eyes, already in portrait, as the float image the checks take.
std::vector<float> scene(int clos, int rows) {
  const test::RgbImage image = test::patterned_image(clos, rows, 17);
  return std::vector<float>(image.rgb.begin(), image.rgb.end());
}

void BM_Stages(benchmark::State& state, int clos, int rows, int Display_Resolution, TransformMode mode) {
  const JudgementConditions defaults;
  const ViewingGeometry geometry = compute_viewing_geometry(Display_Resolution, defaults.Ratio);
  const std::vector<float> image = scene(clos, rows);
  device::HostBackend host;
  StageTimingBackend timing(host);
  const int T = device::HostBackend::kMaxThreadsPerBlock;
  std::map<std::string, double> stage_seconds;
  double check_seconds = 0.0;
  for (auto _ : state) {
    CompareWorkspace ws;
    const std::size_t allocated_before = timing.allocated_bytes();
    std::fflush(stdout);
    if (!create_workspace(timing, ws, clos, rows, geometry.windowsize, geometry.endlevel,
                          geometry.startlevel)) {
      state.SkipWithError("cannot create the workspace");
      break;
    }
    state.counters["workspace_MiB"] = (timing.allocated_bytes() - allocated_before) / 1048576.0;
    ws.transform_mode = mode;
    timing.reset();
    const auto start = std::chrono::steady_clock::now();
    const int lumcolor = lumcolor_check(timing, ws, image.data(), image.data(), kLumColorThreshold, T);
    const int contour = contour_check(timing, ws, defaults.Highest_Lum, kThresholdHigh, kThresholdLow,
                                      defaults.Sampe_rate, T);
    check_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int offsets = static_cast<int>(sampling_offsets(ws.windowsize, defaults.Sampe_rate).size());
    const double forward_flops = 2.0 * offsets * forward_transform_flops(ws);
    const double sum_flops = window_sum_adds(ws);
    const std::map<std::string, StageWork> work = stage_work(ws, offsets);
    release_workspace(timing, ws);
    if (lumcolor != 0 || contour != 0) {
      state.SkipWithError("the pair did not pass both checks");
      break;
    }
    state.SetIterationTime(check_seconds);
    stage_seconds.clear();
    double timed = 0.0;
    for (const auto& [operation, seconds] : timing.seconds()) {
      stage_seconds[kStageOf.at(operation)] += seconds;
      timed += seconds;
    }
    stage_seconds["merge and count"] += check_seconds - timed;  // the counts and the rest of the host's work
    for (const auto& [stage, seconds] : stage_seconds) state.counters[stage] = seconds;
    // Processor time of every stage, for shares and ratios on a machine that others share, and each stage's
    // work, for its floor.
    std::map<std::string, double> cpu;
    for (const auto& [operation, seconds] : timing.cpu_seconds()) cpu[kStageOf.at(operation)] += seconds;
    for (const auto& [stage, seconds] : cpu) state.counters["cpu " + stage] = seconds;
    state.counters["forward cpu"] = cpu["forward transform"];
    state.counters["inverse cpu"] = cpu["inverse transform"];
    for (const auto& [stage, w] : work) {
      state.counters["flops " + stage] = w.flops;
      state.counters["bytes " + stage] = w.bytes;
      state.counters["fused " + stage] = w.fused ? 1.0 : 0.0;
    }
    state.counters["threads"] = omp_get_max_threads();
    // The rates count the exact mode's operations, so they mean nothing for the fast one.
    if (mode == TransformMode::exact) {
      state.counters["forward GFLOPs"] = forward_flops / stage_seconds["forward transform"] / 1e9;
      state.counters["window sums GFLOPs"] = sum_flops / stage_seconds["colour window sums"] / 1e9;
    }
  }
}

}  // namespace

#define QUORVA_STAGES(name, clos, rows, d, mode, repetitions)            \
  BENCHMARK_CAPTURE(BM_Stages, name, clos, rows, d, TransformMode::mode) \
      ->Name("Stages/" #name)                                            \
      ->UseManualTime()                                                  \
      ->Unit(benchmark::kMillisecond)                                    \
      ->Iterations(1)                                                    \
      ->Repetitions(repetitions)

QUORVA_STAGES(640x480, 480, 640, 1280, exact, 5);
QUORVA_STAGES(1920x1080, 1080, 1920, 1280, exact, 5);
QUORVA_STAGES(3840x2160_d3840, 2160, 3840, 3840, exact, 3);
QUORVA_STAGES(1920x1080_fast, 1080, 1920, 1280, fast, 5);
QUORVA_STAGES(3840x2160_d3840_fast, 2160, 3840, 3840, fast, 3);

}  // namespace quorva::bench
