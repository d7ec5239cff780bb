// This machine's peak single-precision rates on all cores, the yardsticks the stage figures are given
// against: separate multiplies and adds (as every sum but the forward transform's is formed) and fused
// multiply-adds (the forward transform's sums). The chains are independent, so no operation waits for
// another, and nothing is fused but what the code fuses, as in the library's own build. Beside them, the
// bytes a second that all cores read and write in memory far larger than the caches.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "host_forms/vector_lanes.h"

namespace {

using quorva::host_forms::fma_lanes;
using quorva::host_forms::kLanes;
using quorva::host_forms::Lanes;

constexpr int kChains = 6;

// 2 · kChains · kLanes flops a round: a multiply and an add in every chain. Distinct starting values below
// 1, so that the compiler can neither merge chains nor prove that an operation leaves its value unchanged.
QUORVA_LANE_CLONES float multiply_add_chains(long rounds) {
  Lanes products[kChains];
  Lanes sums[kChains];
  for (int k = 0; k < kChains; ++k) {
    products[k] = Lanes{} + (1.0f + 0.001f * k);
    sums[k] = Lanes{} + 0.1f * k / kChains;
  }
  const Lanes factor = Lanes{} + 0.99999994f;
  const Lanes step = Lanes{} + 1e-7f;
  for (long n = 0; n < rounds; ++n) {
    for (int k = 0; k < kChains; ++k) {
      products[k] = products[k] * factor;
      sums[k] = sums[k] + step;
    }
  }
  float total = 0.0f;
  for (int k = 0; k < kChains; ++k) {
    for (int lane = 0; lane < kLanes; ++lane) total += products[k][lane] + sums[k][lane];
  }
  return total;
}

// 2 · 2 · kChains · kLanes flops a round: two chains of fused multiply-adds for each chain above, so that
// as many operations are in flight.
QUORVA_LANE_CLONES float fused_chains(long rounds) {
  Lanes chains[2 * kChains];
  for (int k = 0; k < 2 * kChains; ++k) chains[k] = Lanes{} + (0.5f + 0.001f * k);
  const Lanes factor = Lanes{} + 0.99999994f;
  const Lanes step = Lanes{} + 1e-7f;
  for (long n = 0; n < rounds; ++n) {
    for (int k = 0; k < 2 * kChains; ++k) chains[k] = fma_lanes(chains[k], factor, step);
  }
  float total = 0.0f;
  for (int k = 0; k < 2 * kChains; ++k) {
    for (int lane = 0; lane < kLanes; ++lane) total += chains[k][lane];
  }
  return total;
}

void BM_Peak(benchmark::State& state, float (*chains)(long), double flops_per_round) {
  constexpr long kRounds = 50'000'000;
  double gflops = 0.0;
  for (auto _ : state) {
    int threads = 1;
    const auto start = std::chrono::steady_clock::now();
#pragma omp parallel
    {
      benchmark::DoNotOptimize(chains(kRounds));
#pragma omp single
      threads = omp_get_num_threads();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    gflops = threads * kRounds * flops_per_round / seconds / 1e9;
  }
  state.counters["GFLOPs"] = gflops;
}

// Bytes read and written a second on all cores: each thread adds one to its share of a buffer far larger
// than every cache, into a second buffer.
void BM_Bandwidth(benchmark::State& state) {
  constexpr std::size_t kFloats = std::size_t{1} << 26;  // 256 MiB each way
  std::vector<float> source(kFloats, 1.0f), target(kFloats, 0.0f);
  double bytes_per_second = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
#pragma omp parallel for schedule(static)
    for (std::size_t i = 0; i < kFloats; ++i) target[i] = source[i] + 1.0f;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(target.data());
    state.SetIterationTime(seconds);
    bytes_per_second = 2.0 * kFloats * sizeof(float) / seconds;
  }
  state.counters["GBps"] = bytes_per_second / 1e9;
}

}  // namespace

BENCHMARK(BM_Bandwidth)
    ->Name("Peak/bandwidth")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_Peak, multiply_add, multiply_add_chains, 2.0 * kChains * kLanes)
    ->Name("Peak/multiply_add")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_Peak, fused, fused_chains, 4.0 * kChains * kLanes)
    ->Name("Peak/fused_multiply_add")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
