// The session: the same counts as the checks run plainly, findings that say where and why, and failures that
// come back as errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "checks/contour_check.h"
#include "checks/lumcolor_check.h"
#include "kernels/contour_compare_kernel.h"
#include "quorvagpu/findings.h"
#include "support/collected_messages.h"
#include "support/faulty_backend.h"
#include "support/seeded_values.h"

namespace quorva {
namespace {

// The geometry of -d 640: windows of 21, levels 0 to 3; images that are no whole number of windows.
constexpr int kClos = 4 * 21 + 11;
// kRows is 5 * 21 + 5 = 110 and kClos is 4 * 21 + 11 = 95, so neither side is a whole number of
// 21-pixel windows. That is why the geometry tests expect 4 windows across (95 / 21) and 5 down
// (110 / 21), with pixels left over on both sides.
constexpr int kRows = 5 * 21 + 5;
// Window size 21 over four levels; the per-level window sizes the tests expect are 21, 11, 5 and
// 3.
const WindowGeometry kWindow{21, 0, 4};

// An axis-aligned rectangle in pixels, used to test where a square window of side `size` with its
// top-left at (x, y) lies.
struct Rect {
  int left, top, width, height;
  // Intervals are half-open, so a window that only touches the rectangle does not overlap it. With
  // kCast (left 40, width 34), a 21 window at x = 20 covers 20..40 and overlaps because 41 > 40;
  // at x = 19 it ends at 40 and does not.
  bool overlaps(int x, int y, int size) const {
    return x < left + width && left < x + size && y < top + height && top < y + size;
  }
  // The whole window must fit. For kCast (34 x 30), x may run from 40 to 53 and y from 50 to 59.
  bool inside(int x, int y, int size) const {
    return left <= x && x + size <= left + width && top <= y && y + size <= top + height;
  }
};

// A soft grey-brown scene, as a camera would see a smooth surface.
std::vector<float> soft_scene() {
  // Interleaved RGB, three floats per pixel, row-major with a stride of kClos pixels.
  std::vector<float> image(static_cast<std::size_t>(kClos) * kRows * 3);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kClos; ++x) {
      // The floor makes every value a whole number between 80 and 140. The channels then stay
      // between 70 and 150, and an image compared with itself gives differences of exactly zero.
      const float v = std::floor(110.0f + 30.0f * std::sin(static_cast<float>(x) / 9.0f) *
                                              std::cos(static_cast<float>(y) / 13.0f));
      // Index of pixel (x, y) in the interleaved buffer.
      float* p = &image[(static_cast<std::size_t>(y) * kClos + x) * 3];
      p[0] = v + 10;
      p[1] = v;
      p[2] = v - 10;
    }
  }
  return image;
}

// The image is taken by value; the rectangle is filled with one colour in the copy, which is
// returned.
std::vector<float> painted(std::vector<float> image, const Rect& r, float red, float green, float blue) {
  for (int y = r.top; y < r.top + r.height; ++y) {
    for (int x = r.left; x < r.left + r.width; ++x) {
      float* p = &image[(static_cast<std::size_t>(y) * kClos + x) * 3];
      p[0] = red;
      p[1] = green;
      p[2] = blue;
    }
  }
  return image;
}

// The cast is large enough to hold whole 21 windows, so some positions lie wholly inside it.
const Rect kCast{40, 50, 34, 30};
// The bar is a 3 x 12 strip that fits within a single 21 window, starting left of the cast and not
// overlapping it.
const Rect kBar{30, 45, 3, 12};

std::vector<float> cast_scene() {
  std::vector<float> image = soft_scene();
  for (int y = kCast.top; y < kCast.top + kCast.height; ++y) {
    // Only the blue channel changes, so the pair differs in colour over the cast. The kPairs row
    // for this scene expects the contour check to find nothing there.
    for (int x = kCast.left; x < kCast.left + kCast.width; ++x)
      image[(static_cast<std::size_t>(y) * kClos + x) * 3 + 2] = 250.0f;  // blue raised
  }
  return image;
}
std::vector<float> bar_scene() { return painted(soft_scene(), kBar, 0, 0, 0); }

// Each case pairs a generator for the second image with the verdict each check should give, when
// run plainly, against soft_scene.
struct PairCase {
  const char* name;
  std::vector<float> (*second)();
  bool colour_flags;
  bool contour_flags;
};

// The last row paints the black bar onto the cast scene; the two regions do not overlap, so both
// changes are present. The capture-less lambda converts to the function pointer the field holds.
constexpr PairCase kPairs[] = {
    {"identical", soft_scene, false, false},
    {"colour_cast", cast_scene, true, false},
    {"contour_bar", bar_scene, false, true},
    {"cast_and_bar", [] { return painted(cast_scene(), kBar, 0, 0, 0); }, true, true},
};

// Runs one assessment with the given gathering and sampling. A failed status is recorded as a test
// failure, but the findings are still returned so the caller's checks carry on.
Findings assess(Session& session, const std::vector<float>& a, const std::vector<float>& b, bool gather,
                int Sampe_rate = 2) {
  CheckOptions options;
  options.gather = gather;
  options.Sampe_rate = Sampe_rate;
  Findings findings;
  const Status status = session.assess({a.data(), b.data(), kClos, kRows}, kWindow, options, findings);
  EXPECT_TRUE(status.ok) << status.message;
  return findings;
}

// The counts of the checks called as the exports call them.
struct PlainCounts {
  int lumcolor;
  int contour;  // run whatever the colour check found
};

// The reference counts: the two checks called directly on a fresh backend and workspace, with the
// colour threshold of 25 that the colour test also uses.
PlainCounts plain_counts(const std::vector<float>& a, const std::vector<float>& b) {
  test::FaultyBackend backend;
  CompareWorkspace ws;
  ws.messages = {};
  EXPECT_TRUE(
      create_workspace(backend, ws, kClos, kRows, kWindow.windowsize, kWindow.endlevel, kWindow.startlevel));
  PlainCounts counts;
  counts.lumcolor = lumcolor_check(backend, ws, a.data(), b.data(), 25.0f, 512);
  // contour_check takes no image pointers, so it works on what lumcolor_check left in ws; it runs
  // whatever the colour count was. These two calls must stay in this order.
  counts.contour = contour_check(backend, ws, 160.0f, 6.5f, 2.3f, 2, 512);
  // The workspace is released before returning, so each call leaves nothing allocated on its
  // backend.
  release_workspace(backend, ws);
  return counts;
}

class SessionPairs : public testing::TestWithParam<PairCase> {};

TEST_P(SessionPairs, GatheringChangesNoCountAndNoVerdict) {
  const std::vector<float> a = soft_scene();
  const std::vector<float> b = GetParam().second();
  // The first two expectations confirm that each fixture really flags as its kPairs row says,
  // before the session is compared with it.
  const PlainCounts plain = plain_counts(a, b);
  EXPECT_EQ(plain.lumcolor > 0, GetParam().colour_flags);
  EXPECT_EQ(plain.contour > 0, GetParam().contour_flags);
  test::FaultyBackend backend;
  Session session(backend);
  // The same session runs the quick pass (no gathering) and then the full pass.
  const Findings quick = assess(session, a, b, false);
  const Findings full = assess(session, a, b, true);

  for (const Findings* f : {&quick, &full}) {
    EXPECT_EQ(f->lumcolor.count, plain.lumcolor);
    // can_form holds only when both checks found nothing.
    EXPECT_EQ(f->can_form(), plain.lumcolor == 0 && plain.contour == 0);
  }
  EXPECT_EQ(full.contour.count, plain.contour);
  EXPECT_TRUE(full.contour.run);
  // The quick pass runs the contour check only when the colour check found nothing.
  EXPECT_EQ(quick.contour.run, plain.lumcolor == 0);
  if (quick.contour.run) {
    EXPECT_EQ(quick.contour.count, plain.contour);
  }

  // Every offset in full; the quick run stops at the first flagged one, with the same planes up to there.
  ASSERT_EQ(full.contour.offsets.size(), 4u);
  ASSERT_LE(quick.contour.offsets.size(), full.contour.offsets.size());
  for (std::size_t k = 0; k < quick.contour.offsets.size(); ++k) {
    EXPECT_EQ(quick.contour.offsets[k].count, full.contour.offsets[k].count);
    EXPECT_TRUE(test::same_floats(quick.contour.offsets[k].merged, full.contour.offsets[k].merged)) << k;
  }
  // When no contour is flagged, the quick pass has no reason to stop early and visits all four
  // offsets.
  if (quick.contour.run && plain.contour == 0) {
    EXPECT_EQ(quick.contour.offsets.size(), 4u);
  }
  // Without gathering, neither per-position colour means nor flagged windows are kept.
  EXPECT_TRUE(quick.lumcolor.mean_difference.empty());
  EXPECT_TRUE(quick.contour.windows.empty());

  // One position per place a 21 window fits: (95 - 20) x (110 - 20) = 75 x 90 = 6750.
  const std::size_t positions = static_cast<std::size_t>(kClos - 20) * (kRows - 20);
  EXPECT_EQ(full.lumcolor.mean_difference.size(), positions);
  EXPECT_EQ(full.lumcolor.flagged.size(), positions);
  int flagged_windows = 0;
  for (const OffsetFindings& offset : full.contour.offsets) flagged_windows += offset.count;
  // Each flagged window of the full pass is listed once, so the list has as many entries as the
  // per-offset counts sum to.
  EXPECT_EQ(static_cast<int>(full.contour.windows.size()), flagged_windows);

  // Explained, the checks stop where the quick run stops, and keep the colour means and flags in full and
  // the reasons of the windows counted at the offset that decided, as the full run has them.
  CheckOptions options;
  // Explain is set without gather, so the contour loop stops where the quick one does.
  options.explain = true;
  Findings explained;
  ASSERT_TRUE(session.assess({a.data(), b.data(), kClos, kRows}, kWindow, options, explained).ok);
  EXPECT_EQ(explained.contour.run, quick.contour.run);
  EXPECT_EQ(explained.contour.count, quick.contour.count);
  EXPECT_EQ(explained.contour.offsets.size(), quick.contour.offsets.size());
  EXPECT_TRUE(test::same_floats(explained.lumcolor.mean_difference, full.lumcolor.mean_difference));
  EXPECT_EQ(explained.lumcolor.flagged, full.lumcolor.flagged);
  // The deciding offset is the last one visited, whose index is one less than the number of
  // offsets kept.
  const int decided = static_cast<int>(explained.contour.offsets.size()) - 1;
  std::vector<std::pair<int, int>> expected;
  // With a count of zero no offset decided anything, so no windows are expected.
  if (explained.contour.count > 0) {
    for (const FlaggedWindow& w : full.contour.windows)
      if (w.offset == decided) expected.emplace_back(w.left, w.top);
  }
  std::vector<std::pair<int, int>> kept;
  for (const FlaggedWindow& w : explained.contour.windows) {
    EXPECT_EQ(w.offset, decided);
    kept.emplace_back(w.left, w.top);
  }
  // The explained windows must be the full pass's windows at that offset, in the same order.
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(static_cast<int>(kept.size()), explained.contour.count);
}

TEST_P(SessionPairs, TheOffsetHookIsToldOfEveryOffsetAsItIsVisited) {
  const std::vector<float> a = soft_scene();
  const std::vector<float> b = GetParam().second();
  test::FaultyBackend backend;
  Session session(backend);
  struct Told {
    int index;
    int offsets;
    int ox;
    int oy;
    int count;
  };
  std::vector<Told> told;
  // The hook receives each offset's findings, its index in visiting order, and the total number of
  // offsets.
  session.set_offset_hook([&told](const OffsetFindings& offset, int index, int offsets) {
    told.push_back({index, offsets, offset.ox, offset.oy, offset.count});
  });
  for (const bool gather : {false, true}) {
    told.clear();
    // With Sampe_rate 3 there are 9 offsets. The hook is told that total even when the quick pass
    // stops early, and it is called once per offset kept.
    const Findings f = assess(session, a, b, gather, 3);
    ASSERT_EQ(told.size(), f.contour.offsets.size()) << gather;
    for (std::size_t k = 0; k < told.size(); ++k) {
      EXPECT_EQ(told[k].index, static_cast<int>(k));
      EXPECT_EQ(told[k].offsets, 9);
      EXPECT_EQ(told[k].ox, f.contour.offsets[k].ox);
      EXPECT_EQ(told[k].oy, f.contour.offsets[k].oy);
      EXPECT_EQ(told[k].count, f.contour.offsets[k].count);
    }
  }
  // Setting an empty hook clears it; the next assessment must call nothing.
  session.set_offset_hook({});
  told.clear();
  assess(session, a, b, true);
  EXPECT_TRUE(told.empty()) << "an empty hook tells nothing";
}

TEST_P(SessionPairs, TheFastModeGivesTheSameCountsAtEveryOffset) {
  const std::vector<float> a = soft_scene();
  const std::vector<float> b = GetParam().second();
  test::FaultyBackend backend;
  Session session(backend);
  const Findings exact = assess(session, a, b, true);
  CheckOptions options;
  options.gather = true;
  // The fast transform is asked for in this one assessment only.
  options.transform = TransformMode::fast;
  Findings fast;
  ASSERT_TRUE(session.assess({a.data(), b.data(), kClos, kRows}, kWindow, options, fast).ok);
  // The fast form shows itself by launching "separable_forward_rows"; the counts at every offset
  // must still match the exact form.
  EXPECT_NE(std::count(backend.launched.begin(), backend.launched.end(), "separable_forward_rows"), 0);
  EXPECT_EQ(fast.can_form(), exact.can_form());
  EXPECT_EQ(fast.contour.count, exact.contour.count);
  ASSERT_EQ(fast.contour.offsets.size(), exact.contour.offsets.size());
  for (std::size_t k = 0; k < exact.contour.offsets.size(); ++k)
    EXPECT_EQ(fast.contour.offsets[k].count, exact.contour.offsets[k].count) << k;
  // The next assessment with the default options is exact again.
  backend.launched.clear();
  assess(session, a, b, false);
  // No separable launch means the default options went back to the exact form; the fast setting
  // does not stay on the session.
  EXPECT_EQ(std::count(backend.launched.begin(), backend.launched.end(), "separable_forward_rows"), 0);
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Pairs, SessionPairs, testing::ValuesIn(kPairs),
                         [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

TEST(Session, AnIdenticalPairHasNoFindings) {
  const std::vector<float> a = soft_scene();
  test::FaultyBackend backend;
  Session session(backend);
  const Findings f = assess(session, a, a, true);
  EXPECT_EQ(f.lumcolor.count, 0);
  EXPECT_EQ(f.contour.count, 0);
  EXPECT_TRUE(f.contour.windows.empty());
  // The fixture's whole-number values make every colour mean exactly zero, not merely small.
  EXPECT_TRUE(std::all_of(f.lumcolor.mean_difference.begin(), f.lumcolor.mean_difference.end(),
                          [](float v) { return v == 0.0f; }));
  EXPECT_EQ(f.geometry.x_threads, 4);
  EXPECT_EQ(f.geometry.y_threads, 5);
  // One window size per level, from level 0 to level 3.
  EXPECT_EQ(f.geometry.level_windowsize, (std::vector<int>{21, 11, 5, 3}));
}

TEST(Session, ColourCastFlagsThePositionsOverTheCastAndOnlyThose) {
  test::FaultyBackend backend;
  Session session(backend);
  const Findings f = assess(session, soft_scene(), cast_scene(), true);
  const LumColorFindings& l = f.lumcolor;
  ASSERT_GT(l.count, 0);
  int counted = 0;
  // The loop walks every position in row-major order, the same layout that flagged and
  // mean_difference use.
  for (int y = 0; y < l.positions_down; ++y) {
    for (int x = 0; x < l.positions_across; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * l.positions_across + x;
      // Any position whose window lies wholly on the cast must be flagged.
      if (kCast.inside(x, y, 21)) {
        EXPECT_TRUE(l.flagged[i]) << x << "," << y;
      }
      if (l.flagged[i]) {
        EXPECT_TRUE(kCast.overlaps(x, y, 21)) << x << "," << y;
        // Flagged positions lie above the threshold of 25 and unflagged ones below it; the 0.01
        // margins allow float rounding.
        EXPECT_GT(l.mean_difference[i], 24.99f) << x << "," << y;
        // The count leaves out positions at x = kClos - 21 = 74 and y = kRows - 21 = 89, so this
        // tally skips them too.
        if (x < kClos - 21 && y < kRows - 21) ++counted;
      } else {
        EXPECT_LT(l.mean_difference[i], 25.01f) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(counted, l.count);
}

// The sums a report reads come from the kernel that flags the windows, in whichever form the backend runs it.
TEST(ColourWindowSums, TheFastFormLeavesTheElementFormsSums) {
  const std::vector<float> a = soft_scene();
  const std::vector<float> b = cast_scene();
  std::vector<float> sums[2];
  std::vector<float> flags[2];
  for (int fast = 0; fast < 2; ++fast) {
    test::FaultyBackend backend;
    // Index 0 runs the element form and index 1 the fast form.
    backend.element_forms = !fast;
    CompareWorkspace ws;
    ws.messages = {};
    ASSERT_TRUE(create_workspace(backend, ws, kClos, kRows, 21, 4, 0));
    void* dev_sums = nullptr;
    // One float per pixel, zeroed so that entries the kernel does not write compare equal across
    // both runs.
    ASSERT_TRUE(backend.malloc(&dev_sums, sizeof(float) * kClos * kRows));
    backend.memset(dev_sums, 0, sizeof(float) * kClos * kRows);
    EXPECT_GT(lumcolor_check(backend, ws, a.data(), b.data(), 25.0f, 512, static_cast<float*>(dev_sums)), 0);
    sums[fast].resize(static_cast<std::size_t>(kClos) * kRows);
    ASSERT_TRUE(backend.memcpy_to_host(sums[fast].data(), dev_sums, sizeof(float) * kClos * kRows));
    // host_result holds the flags copied back by the check; they are kept for the comparison
    // below.
    flags[fast] = ws.host_result;
    backend.free(dev_sums);
    release_workspace(backend, ws);
  }
  EXPECT_TRUE(test::same_floats(sums[0], sums[1]));
  EXPECT_TRUE(test::same_floats(flags[0], flags[1]));
  // 25 x 21 x 21 = 11025. A window whose mean difference passes 25 sums above this, which shows
  // the buffer holds per-window totals, not means.
  EXPECT_GT(*std::max_element(sums[1].begin(), sums[1].end()), 25.0f * 21 * 21);
}

TEST(Session, AContourSeenByOneEyeIsFlaggedWhereItIsWithItsReasons) {
  test::FaultyBackend backend;
  Session session(backend);
  const Findings f = assess(session, soft_scene(), bar_scene(), true);
  EXPECT_EQ(f.lumcolor.count, 0);
  ASSERT_GT(f.contour.count, 0);
  ASSERT_FALSE(f.contour.windows.empty());
  for (const FlaggedWindow& w : f.contour.windows) {
    const OffsetFindings& offset = f.contour.offsets[w.offset];
    // Windows tile the image from the offset: column c starts at ox + 21c, and row r starts at oy
    // + 21r.
    EXPECT_EQ(w.left, offset.ox + 21 * w.column);
    EXPECT_EQ(w.top, offset.oy + 21 * w.row);
    EXPECT_TRUE(kBar.overlaps(w.left, w.top, 21)) << w.left << "," << w.top;
    // The merged plane is 4 windows across (x_threads), indexed by row then column, and a flagged
    // window holds 255 there.
    EXPECT_EQ(offset.merged[w.row * 4 + w.column], 255.0f);
    ASSERT_FALSE(w.levels.empty());
    for (std::size_t n = 0; n < w.levels.size(); ++n) {
      const LevelReason& r = w.levels[n];
      if (n > 0) {
        // Reasons are listed from the coarsest level down, so the level numbers fall strictly.
        EXPECT_LT(r.level, w.levels[n - 1].level) << "coarsest first";
      }
      EXPECT_EQ(r.level_windowsize, f.geometry.level_windowsize[r.level]);
      // The level flagged the window because its unmatched visible pairs outnumber the matched ones.
      EXPECT_GT(r.unmatched_visible_pairs, r.matched_pairs) << "level " << r.level;
      // The threshold is recomputed from the level's window size and the brighter of the two eyes'
      // adaptation luminances; it must equal what the session reported exactly.
      EXPECT_EQ(r.contrast_threshold,
                kernels::contrast_threshold(r.level_windowsize,
                                            std::max(r.adaptation_luminance[0], r.adaptation_luminance[1])));
      EXPECT_GT(r.adaptation_luminance[0], 1.0f) << "a grey of about 110 on a 160 cd/m² display";
    }
  }
  // Some flagged window holds the whole bar.
  EXPECT_TRUE(std::any_of(f.contour.windows.begin(), f.contour.windows.end(), [](const FlaggedWindow& w) {
    return w.left <= kBar.left && kBar.left + kBar.width <= w.left + 21 && w.top <= kBar.top &&
           kBar.top + kBar.height <= w.top + 21;
  }));
}

TEST(Session, KeepsItsWorkspaceWhileTheGeometryStays) {
  const std::vector<float> a = soft_scene();
  test::FaultyBackend backend;
  Session session(backend);
  assess(session, a, a, false);
  // The allocation count after the first assessment; a second assessment with the same geometry
  // must allocate nothing new.
  const int mallocs = backend.mallocs;
  assess(session, a, a, false);
  EXPECT_EQ(backend.mallocs, mallocs);
  Findings f;
  // A window size of 15 changes the geometry, so the workspace is made anew, giving 95 / 15 = 6
  // windows across.
  const Status other = session.assess({a.data(), a.data(), kClos, kRows}, {15, 0, 4}, CheckOptions{}, f);
  ASSERT_TRUE(other.ok) << other.message;
  EXPECT_GT(backend.mallocs, mallocs);
  EXPECT_EQ(f.geometry.windowsize, 15);
  EXPECT_EQ(f.geometry.x_threads, kClos / 15);
}

TEST(Session, EveryFailedCopyIsAnErrorNeverAVerdict) {
  const std::vector<float> a = soft_scene();
  const std::vector<float> b = bar_scene();
  test::FaultyBackend counting;
  {
    Session session(counting);
    // A first pass with a backend that fails nothing counts the host copies. Sampe_rate 1 with
    // gathering fixes the sequence of copies that the loop below replays.
    assess(session, a, b, true, 1);
  }
  ASSERT_GT(counting.copies_to_host, 5) << "the case should copy reasons back";
  // Each copy in turn is made to fail on its own fresh backend and session; every one must give a
  // failed status with a message, never findings.
  for (int n = 1; n <= counting.copies_to_host; ++n) {
    test::FaultyBackend backend;
    backend.fail_copy_to_host_at = n;
    Session session(backend);
    CheckOptions options;
    options.gather = true;
    options.Sampe_rate = 1;
    Findings f;
    const Status status = session.assess({a.data(), b.data(), kClos, kRows}, kWindow, options, f);
    EXPECT_FALSE(status.ok) << "copy " << n;
    EXPECT_FALSE(status.message.empty());
  }
  for (int n : {1, 5}) {
    test::FaultyBackend backend;
    backend.fail_copy_to_device_at = n;  // the first of four filters, then the first image
    Session session(backend);
    Findings f;
    EXPECT_FALSE(session.assess({a.data(), b.data(), kClos, kRows}, kWindow, CheckOptions{}, f).ok) << n;
  }
  test::FaultyBackend no_memory;
  // The third allocation fails during prepare; the error must say out of memory, and the two
  // earlier allocations must be freed.
  no_memory.fail_malloc_at = 3;
  Session session(no_memory);
  Geometry g;
  const Status status = session.prepare(kClos, kRows, kWindow, g);
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("out of memory"), std::string::npos) << status.message;
  EXPECT_EQ(no_memory.frees_of_non_null, 2) << "what was allocated is released";
}

TEST(Session, SaysWhatItDoesToTheSinkItWasGivenAndNothingToTheStreams) {
  test::CollectedMessages said;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (const bool given_a_sink : {true, false}) {
    test::FaultyBackend no_memory;
    no_memory.fail_malloc_at = 3;
    // The first session reports to the collected sink; the second is given an empty sink and must
    // report nowhere, including to stdout and stderr.
    Session session(no_memory, given_a_sink ? said.sink() : MessageSink{});
    Geometry g;
    EXPECT_FALSE(session.prepare(kClos, kRows, kWindow, g).ok);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  using Line = std::pair<MessageKind, std::string>;
  // Only the session that was given a sink produces these lines. The byte count is 95 x 110 x 3 x
  // 4 = 125400, the size of one interleaved float image.
  const std::vector<Line> expected = {
      {MessageKind::progress, "Using device with major 1, minor 3 !\n"},
      {MessageKind::progress, "cudaMalloc error, please configure your cuda device!\n"},
      {MessageKind::failure,
       "QUORVA: out of memory: " + std::to_string(std::size_t{kClos} * kRows * 3 * sizeof(float)) +
           " bytes for the comparison workspace could not be had\n"}};
  EXPECT_EQ(said.lines, expected);
}

TEST(Session, AStopFlagEndsTheJudgementAtItsNextLaunch) {
  const std::vector<float> a = soft_scene();
  test::FaultyBackend backend;
  Session session(backend);
  std::atomic<bool> stop{false};
  session.set_stop_flag(&stop);
  CheckOptions options;
  options.gather = true;
  options.Sampe_rate = 3;
  // Raised as the first sampling offset ends (as a signal would, at any moment): nothing more is launched.
  std::size_t launches_before_stop = 0;
  // The hook raises the flag at the end of the first offset and notes how many launches had
  // happened by then.
  session.set_offset_hook([&](const OffsetFindings&, int, int) {
    stop = true;
    launches_before_stop = backend.launched.size();
  });
  Findings f;
  Status status = session.assess({a.data(), a.data(), kClos, kRows}, kWindow, options, f);
  EXPECT_FALSE(status.ok);
  EXPECT_TRUE(status.stopped);
  EXPECT_EQ(status.message, "stopped on request");
  EXPECT_GT(launches_before_stop, 0u);
  // No launch follows the raise, so only the first of the nine offsets is kept.
  EXPECT_EQ(backend.launched.size(), launches_before_stop);
  EXPECT_EQ(f.contour.offsets.size(), 1u);

  // A judgement asked for while the flag is up launches nothing.
  backend.launched.clear();
  // With the flag still raised, the assessment stops before its first launch.
  status = session.assess({a.data(), a.data(), kClos, kRows}, kWindow, options, f);
  EXPECT_TRUE(status.stopped);
  EXPECT_TRUE(backend.launched.empty());

  // Lowered, the same session judges the pair in full again.
  stop = false;
  session.set_offset_hook({});
  status = session.assess({a.data(), a.data(), kClos, kRows}, kWindow, options, f);
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_FALSE(status.stopped);
  EXPECT_TRUE(f.can_form());
  // Once the flag is lowered and the hook removed, all 3 x 3 offsets of the identical pair are
  // visited and it can form.
  EXPECT_EQ(f.contour.offsets.size(), 9u);

  // A launch that fails without the flag is a fault, never a stop.
  test::FaultyBackend failing;
  // The third launch fails while the flag is down, so the status must be a fault and not a stop.
  failing.fail_launch_at = 3;
  Session faulty(failing);
  faulty.set_stop_flag(&stop);
  status = faulty.assess({a.data(), a.data(), kClos, kRows}, kWindow, options, f);
  EXPECT_FALSE(status.ok);
  EXPECT_FALSE(status.stopped) << status.message;
}

TEST(Session, RefusesArgumentsThatAllowNoJudgement) {
  const std::vector<float> a = soft_scene();
  test::FaultyBackend backend;
  Session session(backend);
  struct Bad {
    ImagePair pair;
    WindowGeometry window;
    int Sampe_rate;
    const char* says;
  };
  // Each case's message must contain its says text. The cases are a window two pixels wider than
  // the image, an image of width zero, a null second image, levels that are refused, and a
  // Sampe_rate of 0.
  const Bad cases[] = {
      {{a.data(), a.data(), kClos, kRows}, {kClos + 2, 0, 4}, 2, "does not fit"},
      {{a.data(), a.data(), 0, kRows}, kWindow, 2, "no window"},
      {{a.data(), nullptr, kClos, kRows}, kWindow, 2, "missing"},
      {{a.data(), a.data(), kClos, kRows}, {21, 0, 11}, 2, "not levels"},
      {{a.data(), a.data(), kClos, kRows}, kWindow, 0, "Sampe_rate"},
  };
  for (const Bad& c : cases) {
    CheckOptions options;
    options.Sampe_rate = c.Sampe_rate;
    Findings f;
    const Status status = session.assess(c.pair, c.window, options, f);
    EXPECT_FALSE(status.ok) << c.says;
    EXPECT_NE(status.message.find(c.says), std::string::npos) << status.message;
  }
}

}  // namespace
}  // namespace quorva
