/*
 * Judges one pair in the session that PairJudge holds. It checks that the eyes match in size and
 * that memory suffices, and transposes both images in place when they are wider than tall. It then
 * derives the analysis window from the display resolution and ratio, and passes the pixels and
 * geometry to the session. Every refusal comes back as PairOutcome::error instead of ending the
 * batch.
 */
#include "batch/pair_judge.h"

#include <new>

#include "check_options.h"
#include "image_input.h"
#include "memory_budget.h"
#include "viewing_geometry.h"

namespace quorva {

PairOutcome PairJudge::judge(LoadedPair& pair, const RunParameters& conditions, bool gather) try {
  PairOutcome outcome;
  ColourImage& a = pair.left;
  ColourImage& b = pair.right;
  if (a.width != b.width || a.height != b.height) {
    outcome.error = "the images are not the same size: the left is " + size_text(a) + " pixels, the right " +
                    size_text(b);
    return outcome;
  }
  outcome.error = memory_shortfall(a.width, a.height, conditions.Display_Resolution, conditions.Ratio);
  if (!outcome.error.empty()) return outcome;
  const bool landscape = a.width > a.height;
  // A failed transpose is thrown as an allocation failure, so the handler below reports it as out
  // of memory.
  if (landscape && (!transpose(a) || !transpose(b))) throw std::bad_alloc();
  const ViewingGeometry geometry = compute_viewing_geometry(conditions.Display_Resolution, conditions.Ratio);
  // A window below kMinimumWindowsize ends the pair before the session is called.
  if (geometry.windowsize < kMinimumWindowsize) {
    outcome.error = "the viewing conditions give an analysis window of " +
                    std::to_string(geometry.windowsize) + " pixels; at least " +
                    std::to_string(kMinimumWindowsize) + " are needed";
    return outcome;
  }
  const Status status = session_.assess({a.rgb.data(), b.rgb.data(), a.width, a.height, landscape},
                                        {geometry.windowsize, geometry.startlevel, geometry.endlevel},
                                        check_options(conditions, gather), outcome.findings);
  if (!status.ok) outcome.error = status.message;
  return outcome;
} catch (const std::bad_alloc&) {
  PairOutcome outcome;
  outcome.error = "out of memory";
  return outcome;
}

}  // namespace quorva
