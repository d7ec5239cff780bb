/*
 * Prints a run's summary from the median figures of each case, keyed by case name: first the
 * measured peaks, then a stage table for each pair that has a Stages case, then whole runs and
 * fast-to-exact ratios. Every figure is read through counter, which gives 0 for a counter a case
 * lacks, so an absent peak or stage leaves blank columns instead of stopping the print. Each
 * stage's processor seconds are divided by the floor stage_floor derives from that case's flops,
 * bytes and fused counters.
 */
#include "summary_table.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace quorva::bench {
namespace {

// Rows of the stage table in order. Each name is also the key of the stage's wall-time counter,
// and with a "cpu ", "flops ", "bytes " or "fused " prefix the key of its other counters.
constexpr const char* kStages[] = {
    "upload",     "colour conversion",    "colour window sums",
    "clearing",   "adaptation luminance", "forward transform",
    "filter",     "inverse transform",    "band Lab",
    "comparison", "merge and count",
};

// The rate counter of the stages whose operations are counted, and the peak each is held to: the forward
// transform's sums are fused multiply-adds, the window sums separate adds.
struct Rate {
  std::string counter;
  bool fused;
};
// Only these two stages get a GFLOP/s column; the other rows leave it blank.
const std::map<std::string, Rate> kRateOf = {
    {"forward transform", {"forward GFLOPs", true}},
    {"colour window sums", {"window sums GFLOPs", false}},
};

// A peak stays 0 when its Peak case did not run, which switches off the floors and percentages
// that divide by it.
struct Peaks {
  double separate = 0.0;  // GFLOP/s
  double fused = 0.0;
  double bandwidth = 0.0;  // GB/s
};

// Print order of the pairs; each is looked up as "Stages/" plus the name, and pairs without such a
// case are skipped.
const char* const kPairs[] = {"640x480", "1920x1080", "3840x2160_d3840", "1920x1080_fast",
                              "3840x2160_d3840_fast"};

double counter(const CaseFigures& figures, const std::string& name) {
  const auto found = figures.counters.find(name);
  return found == figures.counters.end() ? 0.0 : found->second;
}

const CaseFigures* find_case(const std::map<std::string, CaseFigures>& medians, const std::string& name) {
  const auto found = medians.find(name);
  return found == medians.end() ? nullptr : &found->second;
}

// A stage's floor in processor seconds: its arithmetic at the peak or its memory traffic at the bandwidth,
// whichever takes longer, on every thread of the run; and which of the two it is.
std::pair<double, const char*> stage_floor(const CaseFigures& stages, const std::string& stage,
                                           const Peaks& peaks) {
  // The floor is a machine-wide time, so it is multiplied by the thread count to set it beside
  // processor seconds summed over threads. A case without a threads counter counts as one thread.
  const double threads = std::max(1.0, counter(stages, "threads"));
  const bool fused = counter(stages, "fused " + stage) > 0;
  const double peak = fused ? peaks.fused : peaks.separate;
  const double arithmetic = peak > 0 ? counter(stages, "flops " + stage) / (peak * 1e9) : 0.0;
  const double memory =
      peaks.bandwidth > 0 ? counter(stages, "bytes " + stage) / (peaks.bandwidth * 1e9) : 0.0;
  // Neither figure is known, so the floor is 0 and print_stages leaves the floor columns blank.
  if (arithmetic == 0.0 && memory == 0.0) return {0.0, ""};
  // Example: 2e9 flops at 200 GFLOP/s take 0.01 s, and 1.2e9 bytes at 20 GB/s take 0.06 s. The
  // stage is bound by memory, and with 4 threads its floor is 0.24 processor seconds.
  return arithmetic >= memory ? std::make_pair(threads * arithmetic, fused ? "fused" : "arithmetic")
                              : std::make_pair(threads * memory, "memory");
}

void print_stages(const std::string& pair, const CaseFigures& stages, const Peaks& peaks) {
  // The wall total is the case's median time, but the processor total sums only the listed stages,
  // so each share is a share of that sum.
  const double total = stages.milliseconds / 1000.0;
  double cpu_total = 0.0;
  for (const char* stage : kStages) cpu_total += counter(stages, std::string("cpu ") + stage);
  std::printf("\nStages of the checks, %s: %.3f s (processor %.3f s), workspace %.1f MiB\n", pair.c_str(),
              total, cpu_total, counter(stages, "workspace_MiB"));
  std::printf("  %-22s %10s %12s %8s %10s %-10s %9s %10s %9s\n", "stage", "seconds", "processor s", "share",
              "floor s", "bound by", "x floor", "GFLOP/s", "of peak");
  for (const char* stage : kStages) {
    const double seconds = counter(stages, stage);
    const double cpu = counter(stages, std::string("cpu ") + stage);
    const auto [floor, bound] = stage_floor(stages, stage, peaks);
    std::printf("  %-22s %10.3f %12.3f %7.1f%%", stage, seconds, cpu,
                cpu_total > 0 ? 100.0 * cpu / cpu_total : 0.0);
    if (floor > 0) {
      // x floor is the stage's processor time over its floor; 1.0 would mean the stage runs at its
      // floor.
      std::printf(" %10.4f %-10s %9.1f", floor, bound, cpu / floor);
    } else {
      std::printf(" %10s %-10s %9s", "", "", "");
    }
    const auto rate = kRateOf.find(stage);
    // A rate is printed only when the case reported it above zero, and its percentage only when
    // the matching peak was measured.
    if (rate != kRateOf.end() && counter(stages, rate->second.counter) > 0) {
      const double gflops = counter(stages, rate->second.counter);
      const double peak = rate->second.fused ? peaks.fused : peaks.separate;
      std::printf(" %10.1f", gflops);
      if (peak > 0)
        std::printf(" %8.1f%% %s", 100.0 * gflops / peak, rate->second.fused ? "fused" : "separate");
    }
    std::printf("\n");
  }
}

void print_whole_runs(const std::map<std::string, CaseFigures>& medians) {
  std::printf("\nWhole runs of QUORVA: median wall time, peak resident memory\n");
  for (const auto& [name, figures] : medians) {
    // Only WholeRun cases are listed; the + 9 skips that 9-character prefix in the printed name.
    if (name.rfind("WholeRun/", 0) != 0) continue;
    std::printf("  %-28s %9.3f s %9.1f MiB\n", name.c_str() + 9, figures.milliseconds / 1000.0,
                counter(figures, "peak_rss_MiB"));
  }
  const CaseFigures* one = find_case(medians, "WholeRun/1920x1080_1thread");
  const CaseFigures* all = find_case(medians, "WholeRun/1920x1080");
  // The speed-up is the one-thread time over the all-thread time: 6000 ms against 1500 ms prints
  // 4.00.
  if (one != nullptr && all != nullptr && all->milliseconds > 0) {
    std::printf("  one thread to all, 1920x1080: %.2f times faster\n", one->milliseconds / all->milliseconds);
  }
  const CaseFigures* stages = find_case(medians, "Stages/1920x1080");
  if (all != nullptr && stages != nullptr) {
    // The program holds both eyes as 8-bit images and as float images.
    const double images_mib = 2.0 * 1920 * 1080 * (3 + 12) / 1048576.0;
    const double workspace_mib = counter(*stages, "workspace_MiB");
    // The measured peak is printed beside workspace plus images plus a 10% margin, for the reader
    // to compare; nothing is checked here.
    std::printf("  1920x1080 peak %.1f MiB against workspace %.1f MiB + images %.1f MiB + 10%% = %.1f MiB\n",
                counter(*all, "peak_rss_MiB"), workspace_mib, images_mib, 1.1 * (workspace_mib + images_mib));
  }
}

// The fast mode against the exact one, for each pair timed in both.
void print_mode_ratios(const std::map<std::string, CaseFigures>& medians) {
  std::printf("\nFast mode against exact mode (exact time / fast time, timed side by side in this run)\n");
  // Stage ratios need both Stages cases of a pair, and the whole-run ratio needs both WholeRun
  // cases; each is printed independently of the other.
  for (const char* pair : {"1920x1080", "3840x2160_d3840"}) {
    const CaseFigures* exact = find_case(medians, std::string("Stages/") + pair);
    const CaseFigures* fast = find_case(medians, std::string("Stages/") + pair + "_fast");
    if (exact != nullptr && fast != nullptr) {
      // Only the two transform stages are compared. Their processor times come from the "forward
      // cpu" and "inverse cpu" counters, not from the "cpu " prefixed ones.
      const std::pair<const char*, const char*> stages[] = {{"forward transform", "forward cpu"},
                                                            {"inverse transform", "inverse cpu"}};
      for (const auto& [stage, cpu] : stages) {
        std::printf("  %-22s %-16s %7.1f times faster (processor time %.1f times)\n", stage, pair,
                    counter(*exact, stage) / counter(*fast, stage),
                    counter(*exact, cpu) / counter(*fast, cpu));
      }
      std::printf("  %-22s %-16s %7.1f times faster\n", "both checks", pair,
                  exact->milliseconds / fast->milliseconds);
    }
    const CaseFigures* exact_run = find_case(medians, std::string("WholeRun/") + pair);
    const CaseFigures* fast_run = find_case(medians, std::string("WholeRun/") + pair + "_fast");
    if (exact_run != nullptr && fast_run != nullptr) {
      std::printf("  %-22s %-16s %7.1f times faster\n", "whole run", pair,
                  exact_run->milliseconds / fast_run->milliseconds);
    }
  }
}

}  // namespace

// The peaks are read first because every stage table uses them; a peak whose case is absent is
// neither printed nor used.
void print_summary(const std::map<std::string, CaseFigures>& medians) {
  std::printf("\n==== Summary (medians) ====\n");
  Peaks peaks;
  if (const CaseFigures* separate = find_case(medians, "Peak/multiply_add")) {
    peaks.separate = counter(*separate, "GFLOPs");
    std::printf("Peak, separate multiplies and adds on all cores: %.1f GFLOP/s\n", peaks.separate);
  }
  if (const CaseFigures* fused = find_case(medians, "Peak/fused_multiply_add")) {
    peaks.fused = counter(*fused, "GFLOPs");
    std::printf("Peak, fused multiply-adds on all cores: %.1f GFLOP/s\n", peaks.fused);
  }
  if (const CaseFigures* bandwidth = find_case(medians, "Peak/bandwidth")) {
    peaks.bandwidth = counter(*bandwidth, "GBps");
    std::printf("Memory, bytes read and written on all cores: %.1f GB/s\n", peaks.bandwidth);
  }
  for (const char* pair : kPairs) {
    const CaseFigures* stages = find_case(medians, std::string("Stages/") + pair);
    if (stages != nullptr) print_stages(pair, *stages, peaks);
  }
  print_whole_runs(medians);
  print_mode_ratios(medians);
}

}  // namespace quorva::bench
