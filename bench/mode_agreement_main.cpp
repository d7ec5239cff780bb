// quorva_agreement: judges every test pair and a generated corpus in both transform modes and prints how
// often the verdicts and counts agree, and, for every window whose flag differs at some level, how far its
// deciding quantities were from flipping. Both checks run in full on every pair (the contour check also
// after the colour check flagged something); the verdict follows the program's rule. The optional argument
// is the number of generated pairs (600); the second, of pairs whose colour cast sweeps across the colour
// check's threshold (200).
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "agreement_corpus.h"
#include "checks/contour_check.h"
#include "checks/lumcolor_check.h"
#include "device/host_backend.h"
#include "kernels/lumcolor_kernel.h"
#include "offset_snapshots.h"
#include "quorvagpu/judgement.h"
#include "quorvagpu/method_constants.h"
#include "quorvagpu/viewing_geometry.h"
#include "window_diagnosis.h"

namespace quorva::bench {
namespace {

// One transform mode's judgement of one pair: the counts of both checks, the colour check's window
// sum at every position with the limit those sums are held against, the time spent, and what the
// snapshot backend recorded.
struct ModeResult {
  int lumcolor = 0;
  int contour = 0;
  std::vector<float> colour_sums;  // every position's window sum
  float colour_limit = 0.0f;
  double seconds = 0.0;
  std::vector<OffsetSnapshot> offsets;
  // The program's verdict rule: the pair cannot form as soon as either check counted anything, so
  // lumcolor 0 with contour 3 gives true.
  bool can_not_form() const { return lumcolor != 0 || contour != 0; }
};

// Each call builds its own host backend and workspace, so neither mode nor any earlier pair leaves
// state behind. Any failure to create the workspace ends the whole run with status 1.
ModeResult judge(const CorpusPair& pair, const ViewingGeometry& geometry, TransformMode mode) {
  device::HostBackend host;
  SnapshotBackend backend(host);
  CompareWorkspace ws;
  ws.messages = {};  // the window grid of every pair would drown the tables
  ModeResult r;
  if (!create_workspace(backend, ws, pair.clos, pair.rows, geometry.windowsize, geometry.endlevel,
                        geometry.startlevel)) {
    std::fprintf(stderr, "quorva_agreement: cannot create the workspace for %s\n", pair.name.c_str());
    std::exit(1);
  }
  // The mode is set after the workspace is created, and the clock starts only after that, so the
  // recorded seconds leave out creation and release.
  ws.transform_mode = mode;
  const auto start = std::chrono::steady_clock::now();
  // Positions whose window runs past the image edge keep their zero here. compare reads only
  // positions where a whole window fits.
  r.colour_sums.assign(static_cast<std::size_t>(pair.clos) * pair.rows, 0.0f);
  // Both modes compute this limit from the same window size and threshold, so exact and fast hold
  // their sums against an equal value.
  r.colour_limit = kernels::lumcolor_limit(geometry.windowsize, kLumColorThreshold);
  // The colour check runs before watch is called, so the snapshots returned below do not come from
  // its work.
  r.lumcolor = lumcolor_check(backend, ws, pair.image0.data(), pair.image1.data(), kLumColorThreshold, 512,
                              r.colour_sums.data());
  backend.watch(ws);
  const JudgementConditions defaults;
  // The contour check runs whatever the colour count was, so both checks run in full. The sampling
  // rate is the default one from JudgementConditions.
  r.contour =
      contour_check(backend, ws, pair.Highest_Lum, kThresholdHigh, kThresholdLow, defaults.Sampe_rate, 512);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.offsets = backend.snapshots();
  release_workspace(backend, ws);
  return r;
}

// Totals for one group of pairs. seconds[0] is the exact mode's time and seconds[1] the fast
// mode's.
struct Tally {
  int pairs = 0;
  int verdicts_equal = 0;
  int counts_equal = 0;
  int colour_counts_equal = 0;
  int can_not_form = 0;
  int contour_decides = 0;  // pairs whose colour check found nothing
  double seconds[2] = {0, 0};
};

// The colour check's flags position by position: which differ between the modes, how far the exact mode's
// float sum of each such position was from the limit, and how near to it any position came.
struct ColourAgreement {
  long long positions = 0;
  long long differing = 0;
  double worst_differing = -1.0;    // relative distance from the limit of a differing position's exact sum
  double closest = 1.0;             // the smallest relative distance of any position's exact sum
  double largest_sum_change = 0.0;  // relative, between the modes' sums
  std::vector<std::string> lines;

  // It visits each position where a W × W window fits. With clos 100 and W 43, that is 58
  // positions across. The distance is relative to the limit: a limit of 1000 and a sum of 1010
  // give 0.01.
  void compare(const CorpusPair& pair, int W, const ModeResult& exact, const ModeResult& fast) {
    for (int y = 0; y + W <= pair.rows; ++y) {
      for (int x = 0; x + W <= pair.clos; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * pair.clos + x;
        const float e = exact.colour_sums[i], f = fast.colour_sums[i];
        const double distance = std::abs(e - exact.colour_limit) / exact.colour_limit;
        ++positions;
        closest = std::min(closest, distance);
        // Exact sums of zero are skipped, so the relative change never divides by zero.
        if (e != 0.0f)
          largest_sum_change =
              std::max(largest_sum_change, std::abs(static_cast<double>(f) - e) / std::abs(e));
        // A flag means the sum is strictly above the limit, so a sum equal to its limit counts as
        // unflagged in both modes.
        if ((e > exact.colour_limit) == (f > fast.colour_limit)) continue;
        ++differing;
        worst_differing = std::max(worst_differing, distance);
        char line[300];
        std::snprintf(line, sizeof line, "%-44s position %d,%d: exact sum %.9g, fast %.9g, limit %.9g",
                      pair.name.c_str(), x, y, e, f, exact.colour_limit);
        lines.emplace_back(line);
      }
    }
  }
};

// Any pair whose viewing conditions give a window below the minimum, or an image narrower or
// shorter than one window, stops the program instead of being skipped.
void compare_pair(const CorpusPair& pair, Tally& tally, ColourAgreement& colour,
                  std::vector<std::string>& differing_pairs, std::vector<std::string>& differing_windows,
                  double& worst_step, double& worst_contrast) {
  const ViewingGeometry geometry = compute_viewing_geometry(pair.Display_Resolution, pair.Ratio);
  if (geometry.windowsize < kMinimumWindowsize || pair.clos < geometry.windowsize ||
      pair.rows < geometry.windowsize) {
    std::fprintf(stderr, "quorva_agreement: %s cannot be judged at these conditions\n", pair.name.c_str());
    std::exit(1);
  }
  const ModeResult exact = judge(pair, geometry, TransformMode::exact);
  const ModeResult fast = judge(pair, geometry, TransformMode::fast);
  ++tally.pairs;
  tally.verdicts_equal += exact.can_not_form() == fast.can_not_form();
  tally.counts_equal += exact.contour == fast.contour;
  tally.colour_counts_equal += exact.lumcolor == fast.lumcolor;
  colour.compare(pair, geometry.windowsize, exact, fast);
  tally.can_not_form += exact.can_not_form();
  tally.contour_decides += exact.lumcolor == 0;
  tally.seconds[0] += exact.seconds;
  tally.seconds[1] += fast.seconds;
  if (exact.contour != fast.contour || exact.can_not_form() != fast.can_not_form()) {
    differing_pairs.push_back(
        pair.name + ": contour count " + std::to_string(exact.contour) + " exact, " +
        std::to_string(fast.contour) + " fast; colour count " + std::to_string(exact.lumcolor) +
        (exact.can_not_form() == fast.can_not_form() ? "; verdicts equal" : "; VERDICTS DIFFER"));
  }
  // The workspace geometry once more, for the level sizes and the counted border.
  CompareWorkspace ws;
  ws.clos = pair.clos;
  ws.rows = pair.rows;
  ws.windowsize = geometry.windowsize;
  // Whole windows across. With clos 129 and W 43 this is 3.
  ws.x_threads = pair.clos / geometry.windowsize;
  ws.y_threads = pair.rows / geometry.windowsize;
  for (int k = 0; k < geometry.endlevel; ++k)
    ws.level_table[k].level_windowsize = level_windowsize(geometry.windowsize, k);
  const int N = ws.windows();
  // The columns counted for the verdict. With clos 129 and W 43 it gives 2, since the width
  // divides evenly. With clos 100 and W 43 it gives 0, so every window is labelled border.
  const int cx = ws.clos % ws.windowsize == 0 ? ws.x_threads - 1 : ws.x_threads - 2;
  const int cy = ws.rows % ws.windowsize == 0 ? ws.y_threads - 1 : ws.y_threads - 2;
  // Only the offsets that both modes reached are compared. If one mode stopped sooner, the extra
  // snapshots of the other are left unread.
  const std::size_t offsets = std::min(exact.offsets.size(), fast.offsets.size());
  for (std::size_t o = 0; o < offsets; ++o) {
    for (int k = geometry.startlevel; k < geometry.endlevel; ++k) {
      // Planes are stored from the last level down. With endlevel 4, level 3 sits at plane 0 and
      // level 1 starts at 2·N.
      const std::size_t plane = static_cast<std::size_t>(geometry.endlevel - 1 - k) * N;
      for (int i = 0; i < N; ++i) {
        // A diagnosis is made only for windows whose stored values differ between the modes.
        if (exact.offsets[o].level_planes[plane + i] == fast.offsets[o].level_planes[plane + i]) continue;
        const WindowDiagnosis d =
            diagnose_window(ws, exact.offsets[o], fast.offsets[o], k, i, kThresholdHigh, kThresholdLow);
        const bool counted = i % ws.x_threads < cx && i / ws.x_threads < cy;
        char line[400];
        std::snprintf(
            line, sizeof line,
            "%-44s offset %zu level %d (w %2d) window %3d %-9s balance %+d exact %+d fast, %d pair(s) "
            "changed, colour step %.2e, contrast %.2e",
            pair.name.c_str(), o, k, ws.level_table[k].level_windowsize, i, counted ? "counted" : "border",
            d.balance[0], d.balance[1], d.changed_pairs, d.colour_step_distance, d.contrast_distance);
        differing_windows.push_back(line);
        worst_step = std::max(worst_step, d.colour_step_distance);
        worst_contrast = std::max(worst_contrast, d.contrast_distance);
      }
    }
  }
}

// Folds one pair's tally into a group total. The seconds of both modes are summed separately.
void add(Tally& to, const Tally& t) {
  to.pairs += t.pairs;
  to.verdicts_equal += t.verdicts_equal;
  to.counts_equal += t.counts_equal;
  to.colour_counts_equal += t.colour_counts_equal;
  to.can_not_form += t.can_not_form;
  to.contour_decides += t.contour_decides;
  for (int m = 0; m < 2; ++m) to.seconds[m] += t.seconds[m];
}

// Prints one row of the table. The contour and colour columns are printed as pairs minus agreeing
// pairs, that is, the pairs that differ. The ratio is the exact time over the fast time.
void report(const char* title, const Tally& t) {
  std::printf("  %-16s %6d %9d %8.2f%% %11d %11d %9d %11d %9.2f s %9.2f s %6.1fx\n", title, t.pairs,
              t.verdicts_equal, 100.0 * t.verdicts_equal / t.pairs, t.pairs - t.counts_equal,
              t.pairs - t.colour_counts_equal, t.can_not_form, t.contour_decides, t.seconds[0], t.seconds[1],
              t.seconds[0] / t.seconds[1]);
}

}  // namespace
}  // namespace quorva::bench

int main(int argc, char** argv) {
  using namespace quorva::bench;
  // The defaults are 600 generated pairs and 200 sweep pairs. atoi gives 0 for text that is not a
  // number, so that group is left empty.
  const int count = argc > 1 ? std::atoi(argv[1]) : 600;
  const int sweep = argc > 2 ? std::atoi(argv[2]) : 200;
  // The pairs are small: one thread each wastes nothing on waiting, and the results are the same on any
  // number of threads (tested).
  omp_set_num_threads(1);
  std::vector<std::string> differing_pairs, differing_windows;
  // -1 means no differing window was diagnosed, and it is printed as such.
  double worst_step = -1.0, worst_contrast = -1.0;
  Tally tests, corpus, casts;
  ColourAgreement colour;
  // The kinds sit in a std::map, so their rows print sorted by kind name.
  std::map<std::string, Tally> kinds;
  for (const CorpusPair& pair : test_pairs())
    compare_pair(pair, tests, colour, differing_pairs, differing_windows, worst_step, worst_contrast);
  // One counter runs across the generated and the sweep pairs, so the progress lines count toward
  // count + sweep. The test scenes are not counted.
  int n = 0;
  for (const CorpusPair& pair : generated_pairs(count)) {
    Tally one;
    compare_pair(pair, one, colour, differing_pairs, differing_windows, worst_step, worst_contrast);
    // Each generated pair is tallied once and added both to the corpus total and to its kind's
    // row. The test and sweep pairs go straight into their own tallies.
    for (Tally* t : {&corpus, &kinds[pair.kind]}) add(*t, one);
    if (++n % 50 == 0) std::fprintf(stderr, "%d of %d pairs\n", n, count + sweep);
  }
  for (const CorpusPair& pair : cast_sweep_pairs(sweep)) {
    compare_pair(pair, casts, colour, differing_pairs, differing_windows, worst_step, worst_contrast);
    if (++n % 50 == 0) std::fprintf(stderr, "%d of %d pairs\n", n, count + sweep);
  }
  std::printf(
      "Agreement of the fast transform mode with the exact mode (both checks in full, sampling rate 2)\n");
  std::printf("  %-16s %6s %9s %9s %11s %11s %9s %11s %11s %11s %7s\n", "pairs", "judged", "verdicts",
              "agree", "contour diff", "colour diff", "can NOT", "to contour", "exact time", "fast time",
              "ratio");
  report("test scenes", tests);
  report("generated", corpus);
  for (const auto& [kind, tally] : kinds) report(("  " + kind).c_str(), tally);
  report("casts near 25", casts);
  std::printf(
      "\nColour check, position by position (%lld positions): %lld flags differ; the largest change of a "
      "window sum between the modes %.2e of it; the nearest any exact sum came to the limit %.2e of it; the "
      "farthest from the limit of a differing position %.2e (-1: none)\n",
      colour.positions, colour.differing, colour.largest_sum_change, colour.closest, colour.worst_differing);
  // One line for each position whose colour flag differs, gathered over the test, generated and
  // sweep pairs alike.
  for (const std::string& line : colour.lines) std::printf("  %s\n", line.c_str());
  std::printf("\nPairs whose contour count or verdict differs: %zu\n", differing_pairs.size());
  for (const std::string& line : differing_pairs) std::printf("  %s\n", line.c_str());
  std::printf("\nWindow flags that differ at some level and offset visited by both modes: %zu\n",
              differing_windows.size());
  for (const std::string& line : differing_windows) std::printf("  %s\n", line.c_str());
  std::printf(
      "\nLargest distance from its threshold of a test that changed: colour step %.3g, log10 contrast %.3g "
      "(-1: none)\n",
      worst_step, worst_contrast);
  return 0;
}
