// The map's findings layer and banner, from findings made by hand: what is grouped, how it is tagged, what
// decided the verdict, and how an outline is drawn.
#include "report/map_findings.h"

#include <OpenImageIO/imagebuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/finding_kinds.h"
#include "report/findings_map.h"
#include "report/map_drawing.h"
#include "report/verdict_summary.h"

namespace quorva {
namespace {

// A landscape pair's findings (the checks work turned), of 40 × 30 user pixels with windows of 5.
Findings empty_findings() {
  // A 40 × 30 user pair is 30 wide and 40 high in portrait. A window of 5 leaves 30 − 5 + 1 = 26
  // positions across and 40 − 5 + 1 = 36 down.
  Findings f;
  f.geometry.clos = 30;
  f.geometry.rows = 40;
  f.geometry.windowsize = 5;
  f.geometry.transposed = true;
  f.lumcolor.threshold = 25.0f;
  f.lumcolor.positions_across = 26;
  f.lumcolor.positions_down = 36;
  f.lumcolor.mean_difference.assign(26 * 36, 0.0f);
  f.lumcolor.flagged.assign(26 * 36, 0);
  return f;
}

void set_mean(Findings& f, int px, int py, float mean) {
  // Positions are row-major in portrait, positions_across to a row.
  const std::size_t i = static_cast<std::size_t>(py) * f.lumcolor.positions_across + px;
  f.lumcolor.mean_difference[i] = mean;
  // A position flags only strictly above the threshold, and count grows on each call, so setting
  // one position twice would count it twice.
  f.lumcolor.flagged[i] = mean > f.lumcolor.threshold;
  f.lumcolor.count += mean > f.lumcolor.threshold;
}

// Contour windows are given by their top-left corner in portrait, and count is kept equal to the
// list's length.
void add_window(Findings& f, int left, int top) {
  FlaggedWindow w;
  w.left = left;
  w.top = top;
  f.contour.windows.push_back(w);
  f.contour.count = static_cast<int>(f.contour.windows.size());
}

TEST(MapFindings, ColourRegionsAndNearMissesAreTaggedInTheUsersFrame) {
  Findings f = empty_findings();
  // Positions (2, 3) and (3, 3) form one region, 6 wide and 5 high in portrait. Turned into the
  // user's frame it is at x 3, y 2, 5 wide and 6 high, and its label carries 31 from the 31.4
  // position.
  set_mean(f, 2, 3, 31.4f);  // portrait (2, 3): user (3, 2)
  set_mean(f, 3, 3, 28.0f);
  set_mean(f, 20, 30, 14.0f);  // over half the threshold only
  set_mean(f, 10, 10, 12.0f);  // under half: nothing
  const std::vector<MapFinding> found = check_findings(f, nullptr);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].code, "colour");
  EXPECT_EQ(found[0].label, "colour +31 \u0394E");
  EXPECT_FALSE(found[0].near_miss);
  ASSERT_EQ(found[0].rects.size(), 1u);
  EXPECT_EQ(found[0].rects[0].x, 3);
  EXPECT_EQ(found[0].rects[0].y, 2);
  EXPECT_EQ(found[0].rects[0].width, 5);
  EXPECT_EQ(found[0].rects[0].height, 6);
  // The near miss comes from 14, above 12.5, half the threshold of 25. Found at portrait position
  // (20, 30), it is drawn at user (30, 20).
  EXPECT_EQ(found[1].code, "colour-near-miss");
  EXPECT_TRUE(found[1].near_miss);
  EXPECT_EQ(found[1].rects[0].x, 30);
  EXPECT_EQ(found[1].rects[0].y, 20);
}

// With windows of 5, the window at x 0 spans 0 to 4 and the one at x 3 spans 3 to 7, so they
// overlap. The one at x 8 starts right after that end, so all three form one finding whose value
// counts its windows.
TEST(MapFindings, ContourWindowsThatOverlapOrTouchAreOneFinding) {
  Findings f = empty_findings();
  add_window(f, 0, 0);
  add_window(f, 3, 2);    // overlaps the first
  add_window(f, 8, 2);    // touches the second
  add_window(f, 20, 30);  // alone
  const std::vector<MapFinding> found = check_findings(f, nullptr);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].label, "contour: one eye only");
  EXPECT_EQ(found[0].rects.size(), 3u);
  EXPECT_EQ(found[0].value, 3.0);
  EXPECT_EQ(found[1].rects.size(), 1u);
  EXPECT_EQ(found[1].rects[0].x, 30) << "turned into the user's frame";
}

// Disparity is −20 over the top-left 20 × 10 pixels, under the two excessive windows. The vertical
// windows' last field, 3 or −2, decides which group each joins.
TEST(MapFindings, ParallaxWindowsAreGroupedByTheirOffsetAndSayHowFar) {
  const Findings f = empty_findings();
  ParallaxFindings p;
  p.width = 40;
  p.height = 30;
  p.disparity.assign(40 * 30, 0.0f);
  p.kinds.assign(40 * 30, ParallaxPixel::kReliable);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) p.disparity[static_cast<std::size_t>(y) * 40 + x] = -20.0f;
  }
  p.excessive = {{0, 0, 10, 10, 0}, {10, 0, 10, 10, 0}};
  p.vertical = {{0, 20, 10, 10, 3}, {10, 20, 10, 10, 3}, {30, 20, 10, 10, -2}};
  ParallaxReport report;
  report.settings.comfort = 10.0f;
  report.viewing_distance_pixels = 1000.0;
  report.findings = p;
  const std::vector<MapFinding> found = check_findings(f, &report);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].code, "parallax");
  // 20 pixels at a viewing distance of 1000 pixels is about 1.15°, shown with one decimal.
  EXPECT_EQ(found[0].label, "too near, 1.1\u00b0") << "atan(20 / 1000)";
  EXPECT_EQ(found[0].rects.size(), 2u);
  EXPECT_EQ(found[1].label, "2 px high");
  // The offset −2 makes a "2 px high" group of one window and 3 makes a "3 px low" group of two;
  // the high group comes first.
  EXPECT_EQ(found[2].label, "3 px low");
  EXPECT_EQ(found[2].rects.size(), 2u);

  // The parallax decides over the passing checks, and the also line counts the two vertical
  // findings rather than their three windows.
  const VerdictSummary summary = summarise_verdict(f, &p, found);
  EXPECT_FALSE(summary.can_form);
  EXPECT_EQ(summary.decided_by, "decided by the matching: excessive parallax in 2 windows");
  EXPECT_EQ(summary.also, "also: vertical misalignment (2)");
}

TEST(MapFindings, ARepetitivePatternIsShownQuietlyAndDecidesNothing) {
  const Findings f = empty_findings();
  ParallaxFindings p;
  p.width = 40;
  p.height = 30;
  // The first two windows share the edge at x 10, and the third at (30, 20) stands apart. That
  // gives two findings, neither of which changes can_form.
  p.repetitive = {{0, 0, 10, 10, 0}, {10, 0, 10, 10, 0}, {30, 20, 10, 10, 0}};
  ParallaxReport report;
  report.findings = p;
  const std::vector<MapFinding> found = check_findings(f, &report);
  ASSERT_EQ(found.size(), 2u);
  for (const MapFinding& m : found) {
    EXPECT_EQ(m.code, "repetitive");
    EXPECT_TRUE(m.near_miss);
  }
  EXPECT_EQ(found[0].rects.size(), 2u) << "the windows that touch are one area";
  const VerdictSummary summary = summarise_verdict(f, &p, found);
  EXPECT_TRUE(summary.can_form);
  EXPECT_EQ(summary.decided_by,
            "both checks pass, and the parallax stays within the comfortable range where the matching could "
            "judge it");
  EXPECT_EQ(summary.also, "also: repetitive pattern: parallax not judged (2)");
}

TEST(VerdictSummary, TheColourCheckDecidesFirstThenTheContourCheck) {
  struct Case {
    bool colour;
    bool contour;
    std::string decided_by;
  };
  // The colour check is asked first, so with both flagged the contour window appears only on the
  // also line.
  for (const Case& c :
       {Case{false, false, "both checks pass"},
        Case{false, true, "decided by the contour check: contours that one eye alone shows, in 1 window"},
        Case{true, true, "decided by the colour check: 1 area differs by more than 25 \u0394E (up to 40)"}}) {
    Findings f = empty_findings();
    if (c.colour) set_mean(f, 2, 3, 40.0f);
    if (c.contour) add_window(f, 10, 10);
    const VerdictSummary summary = summarise_verdict(f, nullptr, check_findings(f, nullptr));
    EXPECT_EQ(summary.can_form, !c.colour && !c.contour);
    EXPECT_EQ(summary.verdict, summary.can_form ? "can form a comfortable single vision"
                                                : "can NOT form a comfortable single vision");
    EXPECT_EQ(summary.decided_by, c.decided_by);
    EXPECT_EQ(summary.also, c.colour && c.contour ? "also: contour in one eye only (1)" : "");
  }
}

QcFinding qc_finding(const char* code, QcSeverity severity, QcEye eye, double value,
                     std::vector<QcRegion> regions) {
  QcFinding q;
  q.code = code;
  q.severity = severity;
  q.eye = eye;
  q.value = value;
  q.regions = std::move(regions);
  return q;
}

// QC regions are x, y, width and height in the user's 40 × 30 frame; the rotation region covers
// the whole frame.
TEST(MapFindings, QcFindingsWithAPlaceAreDrawnAndTheRestNamedInTheBanner) {
  StereoQc qc;
  qc.findings = {
      qc_finding("one_eye_difference", QcSeverity::kWarning, QcEye::kSecond, 139.4,
                 {{3, 4, 5, 6}, {20, 2, 4, 4}}),
      qc_finding("window_violation", QcSeverity::kFault, QcEye::kBoth, 1.04, {{0, 10, 6, 20}}),
      qc_finding("window_violation", QcSeverity::kFault, QcEye::kBoth, 1.08, {{34, 10, 6, 20}}),
      qc_finding("rotation", QcSeverity::kWarning, QcEye::kSecond, 0.4, {{0, 0, 40, 30}}),
      qc_finding("unreliable_matching", QcSeverity::kWarning, QcEye::kBoth, 0.4, {{8, 8, 10, 10}}),
  };
  Findings f = empty_findings();
  std::vector<MapFinding> found = check_findings(f, nullptr);
  append_qc_findings(qc, 40, 30, found);
  ASSERT_EQ(found.size(), 3u)
      << "the whole picture's rotation and the hatched unreliable matching are not drawn";
  EXPECT_EQ(found[0].code, "one_eye_difference");
  // 139.4 levels is shown as 139, and the window violations' 1.04 and 1.08 as 1.0° and 1.1°.
  EXPECT_EQ(found[0].label, "second eye only, 139 levels");
  EXPECT_TRUE(found[0].near_miss) << "a warning is drawn quieter";
  ASSERT_EQ(found[0].rects.size(), 2u);
  EXPECT_EQ(found[0].rects[1].x, 20);
  EXPECT_EQ(found[1].label, "cut by the frame edge, 1.0\u00b0");
  EXPECT_FALSE(found[1].near_miss);
  EXPECT_EQ(found[2].label, "cut by the frame edge, 1.1\u00b0");

  // With one contour window the verdict is decided by the contour check, and the QC's faults are
  // named only on the qc line.
  add_window(f, 10, 10);
  const VerdictSummary summary = summarise_verdict(f, nullptr, check_findings(f, nullptr), &qc);
  EXPECT_EQ(summary.decided_by,
            "decided by the contour check: contours that one eye alone shows, in 1 window");
  EXPECT_EQ(summary.also, "") << "the QC's findings are named on their own line";
  EXPECT_EQ(summary.qc,
            "stereo QC faults: cut by the frame edge (2); warnings: one eye only (dust, flare, scratch), "
            "second eye "
            "rotated, matching unreliable here");
  // An empty list of map findings still gives can NOT, because the verdict comes from the
  // findings' own counts. QC faults alongside clean findings still give can form.
  EXPECT_EQ(summarise_verdict(f, nullptr, {}, &qc).can_form, false)
      << "the QC never changes the verdict's rule";
  EXPECT_EQ(summarise_verdict(empty_findings(), nullptr, {}, &qc).can_form, true);
  const StereoQc clean;
  EXPECT_EQ(summarise_verdict(empty_findings(), nullptr, {}, &clean).qc, "stereo QC: pass");
}

TEST(MapDrawing, AnOutlineIsDashedAlongTheEdgeOnADarkHaloAndLeavesTheInsideAlone) {
  // A 60 × 40 white buffer. The 30 × 20 region at (10, 10) has its top edge on row 10, columns 10
  // to 39.
  OIIO::ImageBuf buffer(OIIO::ImageSpec(60, 40, 3, OIIO::TypeDesc::FLOAT));
  fill(buffer, 0, 0, 59, 39, kWhite);
  const Stroke stroke{{1.0f, 0.0f, 1.0f}, LineStyle::kDashed, 2, 2};
  outline_region(buffer, {{10, 10, 30, 20}}, 0, 0, OIIO::ROI(0, 60, 0, 40), stroke);
  const auto at = [&buffer](int x, int y) {
    float c[3];
    buffer.getpixel(x, y, c, 3);
    return std::array<float, 3>{c[0], c[1], c[2]};
  };
  int dashes = 0;
  int gaps = 0;
  for (int x = 10; x < 40; ++x) {
    const std::array<float, 3> c = at(x, 10);
    // A pixel counts as a dash when it equals the stroke colour exactly, and as a gap when red and
    // green are both dark.
    dashes += c == stroke.colour;
    gaps += c[0] < 0.5f && c[1] < 0.5f;
  }
  EXPECT_GT(dashes, 10);
  EXPECT_GT(gaps, 4);
  EXPECT_EQ(dashes + gaps, 30) << "every pixel of the edge is a dash or the dark between them";
  EXPECT_LT(at(25, 8)[1], 0.5f) << "a dark halo outside the line";
  EXPECT_LT(at(25, 13)[1], 0.5f) << "and inside it";
  EXPECT_EQ(at(25, 20), kWhite) << "the inside stays as it was";
  EXPECT_EQ(at(25, 4), kWhite) << "beyond the halo too";
}

TEST(MapDrawing, TextIsSizedToStayReadableOnAScreen) {
  EXPECT_EQ(map_text_size(2 * 1920, 2 * 1080), 32) << "fitted to 1920 x 1080 it reads at 16 pixels";
  EXPECT_EQ(map_text_size(2 * 741, 2 * 500), 15) << "1000 of 1080 rows: 16 · 0.93";
  EXPECT_EQ(map_text_size(240, 80), 11) << "never below 11 pixels";
  // Wrapping at 90 pixels in 11-pixel text must split this sentence, and text_width must put no
  // line above 90.
  const std::vector<std::string> lines = wrap("decided by the colour check: 2 areas", 90, 11);
  ASSERT_GT(lines.size(), 1u);
  for (const std::string& line : lines) EXPECT_LE(text_width(line, 11), 90) << line;
}

}  // namespace
}  // namespace quorva
