/*
 * Decides whether one pair of eyes can be judged, and judges it. admit_pair first checks that the
 * analysis window fits the shorter side, then checks the memory, and it can run from file headers
 * alone. judge_pair requires eyes of equal size and re-admits them with their pixels counted as
 * held. It clamps their colours, gives the hooks in JudgeSteps the portrait size and then the
 * untouched eyes, turns a landscape pair, and hands it to the session.
 */
#include "pair_judge.h"

#include <algorithm>
#include <new>

#include "check_options.h"
#include "exit_status.h"
#include "image_input.h"
#include "memory_budget.h"

namespace quorva {

PairFault admit_pair(std::int64_t width, std::int64_t height, const JudgementConditions& conditions,
                     std::uint64_t reading_bytes, std::uint64_t held_bytes) {
  const ViewingGeometry geometry = compute_viewing_geometry(conditions.Display_Resolution, conditions.Ratio);
  // Too small a window is the conditions' fault rather than the images', so the status is
  // kExitUsage.
  if (geometry.windowsize < kMinimumWindowsize) {
    return {kExitUsage, "the viewing conditions (-d " + std::to_string(conditions.Display_Resolution) +
                            ", -r " + std::to_string(conditions.Ratio) + ") give an analysis window of " +
                            pixels_text(geometry.windowsize) + "; at least " +
                            std::to_string(kMinimumWindowsize) + " are needed, so nothing can be judged"};
  }
  // The message gives the size in portrait. For example, 1920 × 1080 gives clos 1080 and rows
  // 1920, and only clos has to hold the window.
  const std::int64_t clos = std::min(width, height);
  const std::int64_t rows = std::max(width, height);
  if (clos < geometry.windowsize) {
    const std::string window = std::to_string(geometry.windowsize);
    return {kExitUsage, "the images (" + std::to_string(clos) + " x " + std::to_string(rows) +
                            " pixels in portrait) are smaller than one analysis window of " + window + " x " +
                            window + " pixels, so nothing can be judged"};
  }
  // An empty shortfall means the memory is there. A shortfall is kExitFailure, because different
  // options would not help.
  const std::string shortfall = memory_shortfall(width, height, conditions, reading_bytes, held_bytes);
  if (!shortfall.empty()) return {kExitFailure, shortfall};
  return {};
}

PairFault judge_pair(Session& session, ColourImage& first, ColourImage& second,
                     const JudgementConditions& conditions, Keeping keeping, JudgeSteps& steps,
                     Findings& findings) try {
  // The readers refuse eyes of different sizes; the checks would read past the smaller one.
  if (first.width != second.width || first.height != second.height) {
    return {kExitFailure, "the eyes are not the same size: the first is " + size_text(first) +
                              " pixels, the second " + size_text(second)};
  }
  // The eyes are read: only what the judgement adds to them is still to come.
  const std::uint64_t eyes = sizeof(float) * (first.rgb.size() + second.rgb.size());
  // The eyes already take `eyes` bytes and nothing is still being decoded, so reading_bytes is 0.
  PairFault fault = admit_pair(first.width, first.height, conditions, 0, eyes);
  if (!fault.ok()) return fault;
  // The colours are brought into range before before_checks, so the compensation sees the same
  // values as the checks.
  keep_in_colour_range(first);
  keep_in_colour_range(second);
  // A square pair counts as portrait and is never turned.
  const bool landscape = first.width > first.height;
  const int clos = std::min(first.width, first.height);
  const int rows = std::max(first.width, first.height);
  steps.portrait(clos, rows);

  const ViewingGeometry geometry = compute_viewing_geometry(conditions.Display_Resolution, conditions.Ratio);
  const WindowGeometry window{geometry.windowsize, geometry.startlevel, geometry.endlevel};
  Geometry prepared;
  // The workspace is prepared before the hook, as JudgeSteps promises "the workspace is ready".
  Status status = session.prepare(clos, rows, window, prepared);
  if (!status.ok) return {kExitFailure, status.message};
  // The views are matched along the rows the user gave, so they are turned only after.
  fault = steps.before_checks(first, second, geometry);
  if (!fault.ok()) return fault;
  // Turning happens only after before_checks, which matches along the user's rows. If transpose
  // returns false for either eye, the judgement stops.
  if (landscape && (!transpose(first) || !transpose(second))) {
    return {kExitFailure, "not enough memory for the images"};
  }
  // The landscape flag goes with the pixels, so the session knows they were turned.
  status = session.assess({first.rgb.data(), second.rgb.data(), clos, rows, landscape}, window,
                          check_options(conditions, keeping), findings);
  if (!status.ok) return {kExitFailure, status.message};
  return {};
} catch (const std::bad_alloc&) {
  return {kExitFailure, "out of memory; no verdict"};
}

}  // namespace quorva
