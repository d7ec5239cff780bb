/*
 * Turns the measures in StereoQc and the scene findings into QcFinding entries appended to
 * qc.findings. Each group, geometry, colour, sharpness, parallax and scene, passes a value with
 * warning and fault levels to FindingList::add. add appends a finding only when the value reaches
 * the warning level, and it returns a pointer so the caller can fill in the message, correction
 * and regions. A group whose measure was not taken adds nothing. add_findings runs the groups in a
 * fixed order, so findings appear in that order, and then tags each finding with its vocabulary
 * term.
 */
#include "qc/qc_findings.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>

#include "quorvagpu/visual_angle.h"

namespace quorva::qc {
namespace {

// Caps how many rectangles a single finding carries.
constexpr std::size_t kMostRegions = 50;  // of one finding: the strongest ones
// As a fault level, infinity is never reached by a finite value, so such a finding can only be a
// warning.
constexpr double kNever = std::numeric_limits<double>::infinity();

// Text longer than 511 characters is cut off by vsnprintf.
std::string format(const char* pattern, ...) {
  char text[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

// Any eye other than kFirst is named "second".
const char* eye_name(QcEye eye) { return eye == QcEye::kFirst ? "first" : "second"; }

class FindingList {
 public:
  explicit FindingList(StereoQc& qc) : qc_(qc) {}

  // Adds a finding when `value` reaches the warning level; its severity and limit from the level reached.
  QcFinding* add(const char* code, double value, const QcLevels& levels, QcEye eye) {
    // The negated test also drops a not-a-number value.
    if (!(value >= levels.warning)) return nullptr;
    QcFinding f;
    f.code = code;
    // With warning 0.5 and fault 1.0, a value of 0.7 gives a warning with limit 0.5, and 1.2 gives
    // a fault with limit 1.0.
    f.severity = value >= levels.fault ? QcSeverity::kFault : QcSeverity::kWarning;
    f.limit = f.severity == QcSeverity::kFault ? levels.fault : levels.warning;
    f.eye = eye;
    f.value = value;
    qc_.findings.push_back(std::move(f));
    // The pointer points into the vector and is valid only until the next add, which may move it;
    // each caller finishes with it before adding again.
    return &qc_.findings.back();
  }

 private:
  StereoQc& qc_;
};

void add_geometry(FindingList& list, const QcGeometry& g, int width, int height, double distance,
                  const QcLimits& limits) {
  if (!g.measured) return;
  const QcRegion whole{0, 0, width, height};
  // The pixel offset is converted to an angle at the viewing distance, and its size alone is
  // compared with the limits.
  const double offset_deg = std::fabs(parallax_degrees(g.vertical_offset_px, distance));
  if (QcFinding* f =
          list.add("vertical_misalignment", offset_deg, limits.vertical_offset_degrees, QcEye::kSecond)) {
    f->message =
        format("the second eye sees the picture %.2f pixels %s than the first (%.3f degrees)",
               std::fabs(g.vertical_offset_px), g.vertical_offset_px > 0 ? "lower" : "higher", offset_deg);
    f->correction = format("move the second eye %s by %.2f pixels", g.vertical_offset_px > 0 ? "up" : "down",
                           std::fabs(g.vertical_offset_px));
    f->regions = {whole};
  }
  if (QcFinding* f =
          list.add("rotation", std::fabs(g.rotation_deg), limits.rotation_degrees, QcEye::kSecond)) {
    // A positive angle is counter-clockwise, and the correction turns the other way by the same
    // amount.
    const bool ccw = g.rotation_deg > 0;
    f->message = format("the second eye is turned %.2f degrees %s against the first, about the image centre",
                        std::fabs(g.rotation_deg), ccw ? "counter-clockwise" : "clockwise");
    f->correction = format("rotate the second eye %.2f degrees %s about the image centre",
                           std::fabs(g.rotation_deg), ccw ? "clockwise" : "counter-clockwise");
    f->regions = {whole};
  }
  const double scale_percent = std::fabs(g.scale - 1) * 100;
  if (QcFinding* f = list.add("scale_mismatch", scale_percent, limits.scale_percent, QcEye::kSecond)) {
    f->message = format("the second eye's picture is %.2f %% %s than the first's", scale_percent,
                        g.scale > 1 ? "larger" : "smaller");
    // The correction is the inverse scale: 1.02 gives 0.9804.
    f->correction = format("scale the second eye by %.4f about the image centre", 1 / g.scale);
    f->regions = {whole};
  }
}

void add_colour(FindingList& list, const StereoQc& qc, int width, int height, const QcLimits& limits) {
  const QcColour& c = qc.colour;
  if (!c.measured) return;
  const QcRegion whole{0, 0, width, height};
  // Inverts second = gain·first + offset into first = second/gain − offset/gain: gain 1.05 and
  // offset 2 give x 0.9524 −1.90.
  const std::string grade = format("red x %.4f %+.2f, green x %.4f %+.2f, blue x %.4f %+.2f", 1 / c.gain[0],
                                   -c.offset[0] / c.gain[0], 1 / c.gain[1], -c.offset[1] / c.gain[1],
                                   1 / c.gain[2], -c.offset[2] / c.gain[2]);
  static const char* const kChannels[] = {"red", "green", "blue"};
  int worst = 0;
  // The call also sets `worst` to the index of the channel it reports.
  const double worst_percent = colour_departure_percent(c, &worst);
  if (QcFinding* f =
          list.add("colour_mismatch", std::fabs(worst_percent), limits.colour_percent, QcEye::kSecond)) {
    f->message = format(
        "the second eye's %s is %.1f %% %s than the first's, beyond their difference in "
        "brightness (gains %.3f %.3f %.3f, offsets %+.1f %+.1f %+.1f)",
        kChannels[worst], std::fabs(worst_percent), worst_percent > 0 ? "stronger" : "weaker", c.gain[0],
        c.gain[1], c.gain[2], c.offset[0], c.offset[1], c.offset[2]);
    f->correction = "grade the second eye: " + grade;
    f->regions = {whole};
  }
  const double brightness_percent = std::fabs(c.brightness_ratio - 1) * 100;
  if (QcFinding* f =
          list.add("brightness_mismatch", brightness_percent, limits.brightness_percent, QcEye::kSecond)) {
    f->message = format("the second eye is %.1f %% %s than the first", brightness_percent,
                        c.brightness_ratio > 1 ? "brighter" : "darker");
    f->correction = format("multiply the second eye's brightness by %.4f", 1 / c.brightness_ratio);
    f->regions = {whole};
  }
}

void add_sharpness(FindingList& list, const StereoQc& qc, int width, int height, const QcLimits& limits) {
  if (!qc.sharpness_measured || !(qc.sharpness_ratio > 0)) return;
  const bool second_softer = qc.sharpness_ratio < 1;
  // A ratio of 0.8 gives a 20 % loss in the second eye; 1.25 gives kept 0.8, so a 20 % loss in the
  // first eye.
  const double kept = second_softer ? qc.sharpness_ratio : 1 / qc.sharpness_ratio;
  const double loss = (1 - kept) * 100;
  if (QcFinding* f = list.add("sharpness_mismatch", loss, limits.sharpness_loss_percent,
                              second_softer ? QcEye::kSecond : QcEye::kFirst)) {
    f->message = format("the %s eye is softer: it has %.0f %% less fine detail than the %s", eye_name(f->eye),
                        loss, second_softer ? "first" : "second");
    f->correction = format("refocus or sharpen the %s eye, or soften the %s to match", eye_name(f->eye),
                           second_softer ? "first" : "second");
    f->regions = {{0, 0, width, height}};
  }
}

void add_parallax(FindingList& list, const StereoQc& qc, const SceneFindings& scene, const QcLimits& limits) {
  const QcParallax& p = qc.parallax;
  if (!p.measured) return;
  std::vector<QcRegion> windows;
  for (const ParallaxWindow& w : scene.excessive) windows.push_back({w.x, w.y, w.width, w.height});
  // Both parallax findings share this correction, with the shift's direction taken from its sign.
  const auto shift_text = [&p](const char* why) {
    return format("shift the second eye %s by %.1f pixels to centre the parallax on the screen (%s)",
                  p.convergence_shift_px >= 0 ? "right" : "left", std::fabs(p.convergence_shift_px), why);
  };
  // The nearest parallax is negated so that depth in front of the screen compares as a positive
  // value.
  if (QcFinding* f =
          list.add("excessive_parallax", -p.p2_deg, limits.nearest_parallax_degrees, QcEye::kBoth)) {
    f->message = format(
        "the nearest 2 %% of the matched picture lies %.2f degrees before the screen (%.1f "
        "pixels)",
        -p.p2_deg, -p.p2_px);
    f->correction = shift_text("or reduce the depth");
    f->regions = windows;
  }
  // Both ends share the code "excessive_parallax" and the scene's excessive windows as regions, so
  // both can appear at once.
  if (QcFinding* f =
          list.add("excessive_parallax", p.p98_deg, limits.farthest_parallax_degrees, QcEye::kBoth)) {
    f->message = format(
        "the farthest 2 %% of the matched picture lies %.2f degrees behind the screen (%.1f "
        "pixels)",
        p.p98_deg, p.p98_px);
    f->correction = shift_text("or reduce the depth");
    f->regions = windows;
  }
}

void add_scene(FindingList& list, const SceneFindings& scene, double distance, const QcLimits& limits) {
  // One finding for each eye and kind of mark, with every mark's rectangle, the strongest first.
  enum Kind { kScratch, kDark, kBright };
  static const char* const kKinds[] = {"a scratch", "a dark spot (dust or a drop-out)",
                                       "a bright spot (a flare or a specular highlight)"};
  static const char* const kPlural[] = {"scratches", "dark spots (dust or drop-outs)",
                                        "bright spots (flares or specular highlights)"};
  for (const QcEye eye : {QcEye::kFirst, QcEye::kSecond}) {
    for (const Kind kind : {kScratch, kDark, kBright}) {
      std::vector<const OneEyeMark*> same;
      for (const OneEyeMark& m : scene.marks) {
        // An elongated mark counts as a scratch whether it is bright or dark.
        const Kind k = m.elongated ? kScratch : (m.bright ? kBright : kDark);
        if (m.eye == eye && k == kind) same.push_back(&m);
      }
      if (same.empty()) continue;
      // `same` keeps the order of scene.marks, which the mark finder gives strongest first.
      const OneEyeMark& strongest = *same.front();
      // A highlight differs between the eyes by nature (it moves with the viewpoint), so a bright spot is
      // one to look at, never a fault by itself.
      const QcLevels levels =
          kind == kBright ? QcLevels{limits.one_eye_contrast.warning, kNever} : limits.one_eye_contrast;
      QcFinding* f = list.add("one_eye_difference", strongest.contrast, levels, eye);
      if (!f) continue;
      f->message = same.size() == 1
                       ? format("%s that the %s eye alone shows, %.0f levels, at (%d, %d)", kKinds[kind],
                                eye_name(eye), strongest.contrast, strongest.box.x, strongest.box.y)
                       : format("%zu %s that the %s eye alone shows, the strongest %.0f levels at (%d, %d)",
                                same.size(), kPlural[kind], eye_name(eye), strongest.contrast,
                                strongest.box.x, strongest.box.y);
      f->correction = format("paint it out of the %s eye from the other eye's view", eye_name(eye));
      // At most kMostRegions rectangles, the strongest ones; the message still counts every mark.
      for (std::size_t k = 0; k < same.size() && k < kMostRegions; ++k) f->regions.push_back(same[k]->box);
    }
  }
  for (const EdgeViolation& v : scene.violations) {
    // A negative nearest parallax is in front of the screen, so the angle is negated to compare as
    // positive.
    const double deg = -parallax_degrees(v.nearest_px, distance);
    if (QcFinding* f = list.add("window_violation", deg, limits.window_violation_degrees, QcEye::kBoth)) {
      f->message = format(
          "content %.2f degrees before the screen (%.1f pixels) is cut by the %s edge of the "
          "frame",
          deg, -v.nearest_px, v.left ? "left" : "right");
      f->correction = format(
          "shift the second eye right by %.0f pixels to put it behind the screen, or mask "
          "the %s edge with a floating window",
          std::ceil(-v.nearest_px), v.left ? "left" : "right");
      f->regions = {v.box};
    }
  }
  // With too few occlusion runs the swapped-eye share is not judged at all.
  if (scene.order.runs >= kLeastOcclusionRuns) {
    if (QcFinding* f =
            list.add("swapped_eyes", scene.order.swapped_share, limits.swapped_evidence, QcEye::kBoth)) {
      f->message = format(
          "the eyes look swapped: %.0f %% of %d occlusion edges lie where the first eye could "
          "only see them if it were the right eye",
          100 * scene.order.swapped_share, scene.order.runs);
      f->correction = "exchange the two eyes";
    }
  }
  if (QcFinding* f =
          list.add("unreliable_matching", scene.unreliable.share, limits.unreliable_share, QcEye::kBoth)) {
    f->message = format(
        "matching unreliable: %.0f %% of the textured picture could not be matched between the "
        "eyes (a repetitive pattern, or content one eye alone shows); parallax and the checks "
        "mean little there",
        100 * scene.unreliable.share);
    f->correction = "look at these areas in both eyes";
    f->regions = scene.unreliable.regions;
    // The regions are cut to kMostRegions, keeping those listed first.
    if (f->regions.size() > kMostRegions) f->regions.resize(kMostRegions);
  }
}

// The QC vocabulary's term for a code, where we know one.
const char* vocabulary_term(const std::string& code) {
  if (code == "swapped_eyes") return "SWAPPED-EYES";
  if (code == "window_violation") return "FRAME-VIOLATION";
  if (code == "excessive_parallax") return "CONVERGENCE-DISTANCE";
  // Codes without a term get an empty one.
  return "";
}

}  // namespace

void add_findings(StereoQc& qc, const SceneFindings& scene, int width, int height, const QcViewing& viewing,
                  const QcLimits& limits) {
  FindingList list(qc);
  add_geometry(list, qc.geometry, width, height, viewing.distance_pixels, limits);
  add_colour(list, qc, width, height, limits);
  add_sharpness(list, qc, width, height, limits);
  add_parallax(list, qc, scene, limits);
  add_scene(list, scene, viewing.distance_pixels, limits);
  // Terms are set on every finding in qc.findings, including any that were there before this call.
  for (QcFinding& f : qc.findings) f.term = vocabulary_term(f.code);
}

}  // namespace quorva::qc
