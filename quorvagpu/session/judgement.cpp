/*
 * Judges a stereo pair under given viewing conditions. parallax_settings turns the comfort angle
 * into a symmetric disparity search range. Session::judge checks that the eyes match in size,
 * admits the window and the memory, and prepares the workspace with the shorter side as clos. In
 * the compensating mode it replaces the second eye with the compensated one and can run a QC pass
 * on the eye as given. It then runs the checks on the pair, reporting each stage through steps, or
 * through a local sink when steps is null.
 */
#include "quorvagpu/judgement.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "quorvagpu/visual_angle.h"

namespace quorva {

ParallaxSettings parallax_settings(const JudgementConditions& conditions, int windowsize, int width) {
  const double comfort =
      parallax_pixels(conditions.parallax.comfort_degrees,
                      viewing_distance_pixels(conditions.Display_Resolution, conditions.Ratio));
  // The search reaches twice the comfort disparity, rounded up, but stays between 1 and width − 1.
  // For example, a comfort of 10.3 pixels gives ceil(20.6) = 21, so disparities run from −21 to
  // 21. The inner max keeps the upper bound at least 1 for images 1 or 2 pixels wide, so the
  // clamp's bounds never cross.
  const int range = std::clamp(static_cast<int>(std::ceil(2 * comfort)), 1, std::max(1, width - 1));
  ParallaxSettings s;
  s.min_disparity = -range;
  s.max_disparity = range;
  s.comfort = static_cast<float>(comfort);
  s.window = windowsize;
  return s;
}

Status Session::judge(ColourImage& first, ColourImage& second, const JudgementConditions& conditions,
                      const QcLimits& limits, Keeping keeping, Judgement& judgement,
                      JudgementSteps* steps) try {
  JudgementSteps untold;
  JudgementSteps& told = steps != nullptr ? *steps : untold;
  // Cleared first so that nothing from an earlier call is left in it when this call returns early.
  judgement = Judgement{};
  // The checks would read past the smaller eye.
  if (first.width != second.width || first.height != second.height) {
    return failed("the eyes are not the same size: the first is " + size_text(first) +
                  " pixels, the second " + size_text(second));
  }
  judgement.width = first.width;
  judgement.height = first.height;
  Status status = admit_window(first.width, first.height, conditions);
  if (!status.ok) return status;
  // The eyes are held already: only what the judgement adds to them is still to come.
  status = memory_for_pair(first.width, first.height,
                           judgement_memory_bytes(first.width, first.height, conditions));
  if (!status.ok) return status;
  keep_in_colour_range(first);
  keep_in_colour_range(second);
  // For example, 1920 × 1080 gives clos 1080, rows 1920 and landscape true. The pair is then
  // turned through pair.turn rather than by copying pixels.
  const bool landscape = first.width > first.height;
  const int clos = std::min(first.width, first.height);
  const int rows = std::max(first.width, first.height);
  told.portrait(clos, rows);

  const ViewingGeometry geometry = compute_viewing_geometry(conditions.Display_Resolution, conditions.Ratio);
  const WindowGeometry window{geometry.windowsize, geometry.startlevel, geometry.endlevel};
  Geometry prepared;
  status = prepare(clos, rows, window, prepared);
  if (!status.ok) return status;
  told.prepared(geometry);

  // The views are matched along the rows the user gave, so they are turned only after.
  if (conditions.parallax.mode == ParallaxMode::kCompensate) {
    // Emplaced before the matcher runs, so the caller still sees the settings used if the matcher
    // fails.
    ParallaxReport& report = judgement.parallax.emplace();
    report.comfort_degrees = conditions.parallax.comfort_degrees;
    report.viewing_distance_pixels = viewing_distance_pixels(conditions.Display_Resolution, conditions.Ratio);
    report.settings = parallax_settings(conditions, geometry.windowsize, first.width);
    status = Binocular_ParallaxCompensate_Export(first.rgb.data(), second.rgb.data(), first.width,
                                                 first.height, report.settings, report.findings, stop_flag());
    if (!status.ok) return status;
    // The QC pass reads the compensated eye from the findings, and the second eye as given.
    ColourImage given_second;
    // Moved out only when QC needs it, because the next line overwrites second. Without QC, the
    // eye as given is dropped.
    if (conditions.parallax.qc) given_second = std::move(second);
    second = ColourImage{first.width, first.height, report.findings.compensated};
    status = told.matched(report);
    if (!status.ok) return status;
    if (conditions.parallax.qc) {
      StereoQc& qc = judgement.qc.emplace();
      status = assess_stereo_qc(first.rgb.data(), given_second.rgb.data(), first.width, first.height,
                                report.findings, report.settings, QcViewing{report.viewing_distance_pixels},
                                limits, qc, stop_flag());
      if (!status.ok) return status;
      told.qc_assessed(qc);
    }
  }
  told.checking(geometry);
  // The pair points into the buffers of first and second. In the compensating mode, second now
  // holds the compensated eye.
  ImagePair pair{first.rgb.data(), second.rgb.data(), clos, rows};
  pair.turn = landscape;
  return assess(pair, window, check_options(conditions, keeping), judgement.findings);
} catch (const std::bad_alloc&) {
  return failed("out of memory; no verdict");
}

}  // namespace quorva
