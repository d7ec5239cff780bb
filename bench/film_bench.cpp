// A film of generated 1920 × 1080 pairs that pass both checks (so every sampling offset runs), judged by one
// batch run and by one QUORVA process per pair: the time per pair of each, and the peak resident memory of a
// batch after 20 pairs and after 200, which stays flat when nothing grows from pair to pair.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/bmp_writer.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

constexpr int kScenes = 4;  // distinct frames; the others are links to them, to spare the disk

// Frames 1 … pairs of two numbered sequences, L.%04d.bmp and R.%04d.bmp, with both eyes alike.
class Film {
 public:
  explicit Film(int pairs) {
    for (int s = 0; s < kScenes; ++s) {
      quorva::test::write_bmp(dir_.file("scene" + std::to_string(s) + ".bmp"),
                              quorva::test::patterned_image(1920, 1080, 100 + s));
    }
    for (int frame = 1; frame <= pairs; ++frame) {
      const std::string scene = dir_.file("scene" + std::to_string(frame % kScenes) + ".bmp");
      for (const char* eye : {"L", "R"}) {
        if (symlink(scene.c_str(), path(eye, frame).c_str()) != 0) throw std::runtime_error("symlink");
      }
    }
  }
  std::string path(const char* eye, int frame) const {
    char name[32];
    std::snprintf(name, sizeof name, "%s.%04d.bmp", eye, frame);
    return dir_.file(name);
  }
  std::string pattern(const char* eye) const { return dir_.file(std::string(eye) + ".%04d.bmp"); }
  const std::string& folder() const { return dir_.path(); }

 private:
  quorva::test::TempDir dir_;
};

void report(benchmark::State& state, int pairs, double seconds, long peak_rss_kib) {
  state.counters["s_per_pair"] = seconds / pairs;
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib) / 1024.0;
}

void BM_FilmBatch(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  const Film film(pairs);
  const std::vector<std::string> arguments{"--left",   film.pattern("L"),
                                           "--right",  film.pattern("R"),
                                           "--frames", "1-" + std::to_string(pairs),
                                           "--out",    film.folder() + "/results.jsonl"};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const quorva::test::ProgramRun run = quorva::test::run_quorva(arguments, film.folder());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run.exit_status != 0 || run.err.find(std::to_string(pairs) + " pairs: " + std::to_string(pairs) +
                                             " can form") == std::string::npos) {
      state.SkipWithError(("the film did not pass: " + run.err).c_str());
      break;
    }
    report(state, pairs, seconds, run.peak_rss_kib);
  }
}

void BM_FilmProcessPerPair(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  const Film film(pairs);
  for (auto _ : state) {
    long peak_rss_kib = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 1; frame <= pairs; ++frame) {
      const quorva::test::ProgramRun run =
          quorva::test::run_quorva({film.path("L", frame), film.path("R", frame)}, film.folder());
      if (run.exit_status != 0 || run.out.find("can form") == std::string::npos) {
        state.SkipWithError(("a pair did not pass: " + run.err).c_str());
        return;
      }
      peak_rss_kib = std::max(peak_rss_kib, run.peak_rss_kib);
    }
    report(state, pairs, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
           peak_rss_kib);
  }
}

}  // namespace

BENCHMARK(BM_FilmProcessPerPair)
    ->Name("Film/process_per_pair")
    ->Arg(20)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_FilmBatch)
    ->Name("Film/batch")
    ->Arg(20)
    ->Arg(200)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
