/*
 * Turns the checks' results and the QC pass's findings into the MapFinding list that the map draws
 * and the report lists. check_findings appends to one vector in a fixed order: colour flags,
 * contour windows, the matching's windows when a parallax report is given, and the colour near
 * misses last. Window-based results are merged by touching_groups, a union-find over every pair of
 * rectangles, so each connected cluster becomes one finding whose value is worked out per cluster.
 * append_qc_findings works on its own and leaves out the QC findings that the matching already
 * draws and those that cover the whole picture.
 */
#include "report/map_findings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "quorvagpu/visual_angle.h"
#include "report/colour_regions.h"
#include "report/finding_kinds.h"

namespace quorva {
namespace {

// Edges count as touching, not only overlaps: a window at x 0 with width 8 and one starting at x 8
// satisfy 0 <= 8 + w and 8 <= 0 + 8.
bool touch(const PixelRect& a, const PixelRect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// The rectangles grouped where they overlap or touch, each group in the order of its first rectangle.
std::vector<std::vector<PixelRect>> touching_groups(const std::vector<PixelRect>& rects) {
  // Union-find: each rectangle starts as its own root, and root() halves the path as it climbs, so
  // later lookups get shorter.
  std::vector<std::size_t> parent(rects.size());
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&parent](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (std::size_t i = 0; i < rects.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (touch(rects[i], rects[j])) parent[root(i)] = root(j);
    }
  }
  std::vector<std::vector<PixelRect>> groups;
  // Indexed by root; rects.size() marks a root with no group yet, since no real group index can
  // reach it. Because i runs upward, groups are numbered by their first member. An empty input
  // gives no groups.
  std::vector<std::size_t> group_of(rects.size(), rects.size());
  for (std::size_t i = 0; i < rects.size(); ++i) {
    std::size_t& g = group_of[root(i)];
    if (g == rects.size()) {
      g = groups.size();
      groups.emplace_back();
    }
    groups[g].push_back(rects[i]);
  }
  return groups;
}

// Rounds half away from zero: 30.5 gives "31".
std::string whole(double value) { return std::to_string(std::lround(value)); }

std::string one_decimal(double value) {
  // 2.46 gives tenths 25 and so "2.5"; labs keeps a minus off the fraction digit, so -2.46 gives
  // "-2.5".
  const long tenths = std::lround(value * 10);
  return std::to_string(tenths / 10) + "." + std::to_string(std::labs(tenths % 10));
}

// The colour check's flagged regions, or its near misses.
void add_colour(const Findings& f, bool near_misses, std::vector<MapFinding>& found) {
  const Geometry& g = f.geometry;
  const std::vector<ColourRegion> regions =
      near_misses ? near_miss_regions(f.lumcolor, g.windowsize) : colour_regions(f.lumcolor, g.windowsize);
  for (const ColourRegion& r : regions) {
    const std::string amount = whole(r.max_mean_difference);
    // Each colour region is one finding with its single box, measured by its largest mean
    // difference in ΔE.
    found.push_back({near_misses ? "colour-near-miss" : "colour",
                     near_misses ? "colour " + amount + " ΔE, near the limit" : "colour +" + amount + " ΔE",
                     r.max_mean_difference,
                     near_misses,
                     {in_user_frame(r.box, g.transposed)}});
  }
}

void add_contour(const Findings& f, std::vector<MapFinding>& found) {
  const Geometry& g = f.geometry;
  std::vector<PixelRect> windows;
  for (const FlaggedWindow& w : f.contour.windows) {
    // Each flagged window is a windowsize square at (left, top), moved into the user's frame
    // before grouping, so touching is judged there.
    windows.push_back(in_user_frame({w.left, w.top, g.windowsize, g.windowsize}, g.transposed));
  }
  for (std::vector<PixelRect>& group : touching_groups(windows)) {
    const double count = static_cast<double>(group.size());
    // The value is the number of windows in the cluster.
    found.push_back({"contour", "contour: one eye only", count, false, std::move(group)});
  }
}

// How far beyond the comfortable range a group of windows lies: the 95th percentile of the reliable
// pixels' parallax beyond it, in degrees, negative when nearer than the screen.
double excessive_degrees(const std::vector<PixelRect>& group, const ParallaxReport& p) {
  const ParallaxFindings& f = p.findings;
  std::vector<float> beyond;
  for (const PixelRect& r : group) {
    // Both loops are clamped to the disparity image, so a rectangle that reaches past its edge
    // reads only pixels that exist.
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, f.height); ++y) {
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, f.width); ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * f.width + x;
        if (f.kinds[i] == ParallaxPixel::kReliable && std::fabs(f.disparity[i]) > p.settings.comfort) {
          beyond.push_back(f.disparity[i]);
        }
      }
    }
  }
  // With no reliable pixel beyond the comfort range the result is 0, which add_parallax labels
  // "too far, 0.0°".
  if (beyond.empty()) return 0;
  const auto nearer = std::count_if(beyond.begin(), beyond.end(), [](float d) { return d < 0; });
  // The sign follows the majority, and a tie counts as near: 2 nearer pixels out of 4 gives near.
  const bool near = 2 * nearer >= static_cast<std::ptrdiff_t>(beyond.size());
  for (float& d : beyond) d = std::fabs(d);
  // For 100 values at is 95, the 96th smallest magnitude; for 20 it is 19, the largest. at is
  // always below the size because the list is not empty here.
  const std::size_t at = beyond.size() * 95 / 100;
  std::nth_element(beyond.begin(), beyond.begin() + static_cast<std::ptrdiff_t>(at), beyond.end());
  const double degrees = parallax_degrees(beyond[at], p.viewing_distance_pixels);
  return near ? -degrees : degrees;
}

void add_parallax(const ParallaxReport& p, std::vector<MapFinding>& found) {
  const ParallaxFindings& f = p.findings;
  const auto rect = [](const ParallaxWindow& w) { return PixelRect{w.x, w.y, w.width, w.height}; };
  std::vector<PixelRect> excessive;
  for (const ParallaxWindow& w : f.excessive) excessive.push_back(rect(w));
  for (std::vector<PixelRect>& group : touching_groups(excessive)) {
    const double degrees = excessive_degrees(group, p);
    const std::string label =
        (degrees < 0 ? "too near, " : "too far, ") + one_decimal(std::fabs(degrees)) + "°";
    found.push_back({"parallax", label, std::fabs(degrees), false, std::move(group)});
  }
  // Windows whose content is seen at the same height group together.
  std::vector<int> offsets;
  for (const ParallaxWindow& w : f.vertical) offsets.push_back(w.vertical_offset);
  std::sort(offsets.begin(), offsets.end());
  // Distinct offsets in ascending order, so each offset gets one pass and its findings come out in
  // that order.
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  for (const int offset : offsets) {
    std::vector<PixelRect> same;
    for (const ParallaxWindow& w : f.vertical) {
      if (w.vertical_offset == offset) same.push_back(rect(w));
    }
    // A positive offset reads "low" and a negative one "high": -3 gives "3 px high".
    const std::string label = std::to_string(std::abs(offset)) + " px " + (offset > 0 ? "low" : "high");
    for (std::vector<PixelRect>& group : touching_groups(same)) {
      found.push_back({"vertical", label, static_cast<double>(std::abs(offset)), false, std::move(group)});
    }
  }
  // Drawn quieter, as a near miss is: they decide nothing, but say where the matching could not judge.
  std::vector<PixelRect> repetitive;
  for (const ParallaxWindow& w : f.repetitive) repetitive.push_back(rect(w));
  for (std::vector<PixelRect>& group : touching_groups(repetitive)) {
    // Counted in windows and marked as a near miss, so it is drawn quieter.
    const auto windows = static_cast<double>(group.size());
    found.push_back({"repetitive", "repetitive pattern", windows, true, std::move(group)});
  }
}

// The tag of a QC finding: what it is in a few words, with its measure where one number says it.
std::string qc_label(const QcFinding& q) {
  // Maps the eye's enum value 0, 1 or 2 to a word.
  const char* const eyes[] = {"first", "second", "both"};
  const std::string eye = eyes[static_cast<int>(q.eye)];
  if (q.code == "one_eye_difference") return eye + " eye only, " + whole(q.value) + " levels";
  if (q.code == "window_violation") return "cut by the frame edge, " + one_decimal(q.value) + "°";
  // Other codes get the kind's name with no measure.
  return finding_kind(q.code).name;
}

}  // namespace

void append_qc_findings(const StereoQc& qc, int width, int height, std::vector<MapFinding>& found) {
  for (const QcFinding& q : qc.findings) {
    // The matching's own findings and hatching show these already, window by window.
    if (q.code == "unreliable_matching" || q.code == "excessive_parallax" ||
        q.code == "vertical_misalignment") {
      continue;
    }
    // QC warnings become near misses; the rectangles are filled below.
    MapFinding m{q.code, qc_label(q), q.value, q.severity == QcSeverity::kWarning, {}};
    for (const QcRegion& r : q.regions) {
      // A region reaching from at or before (0, 0) to at or past (width, height) covers the whole
      // picture, like 0, 0, 1920, 1080 in a 1920 × 1080 image, and is skipped.
      if (r.x <= 0 && r.y <= 0 && r.x + r.width >= width && r.y + r.height >= height) continue;
      m.rects.push_back({r.x, r.y, r.width, r.height});
    }
    // A finding left with no rectangles, because it had none or only whole-picture ones, is
    // dropped.
    if (!m.rects.empty()) found.push_back(std::move(m));
  }
}

std::vector<MapFinding> check_findings(const Findings& findings, const ParallaxReport* parallax) {
  std::vector<MapFinding> found;
  add_colour(findings, false, found);
  add_contour(findings, found);
  // The parallax findings are added only in the compensated mode; otherwise the near misses come
  // straight after the contour findings.
  if (parallax != nullptr) add_parallax(*parallax, found);
  add_colour(findings, true, found);
  return found;
}

}  // namespace quorva
