#include "batch/pair_judge.h"

#include <new>
#include <vector>

#include "image_input.h"
#include "memory_budget.h"
#include "viewing_geometry.h"

namespace quorva {
namespace {

std::string size_text(const BmpImage& image) {
  return std::to_string(image.width) + " x " + std::to_string(image.height);
}

}  // namespace

PairOutcome PairJudge::judge(LoadedPair& pair, const RunParameters& conditions) try {
  PairOutcome outcome;
  BmpImage& a = pair.left;
  BmpImage& b = pair.right;
  if (a.width != b.width || a.height != b.height) {
    outcome.error = "the images are not the same size: the left is " + size_text(a) + " pixels, the right " +
                    size_text(b);
    return outcome;
  }
  outcome.error = memory_shortfall(a.width, a.height, conditions.Display_Resolution, conditions.Ratio);
  if (!outcome.error.empty()) return outcome;
  const bool landscape = a.width > a.height;
  if (landscape) {
    a = transposed(a);
    b = transposed(b);
  }
  const ViewingGeometry geometry = compute_viewing_geometry(conditions.Display_Resolution, conditions.Ratio);
  if (geometry.windowsize < kMinimumWindowsize) {
    outcome.error = "the viewing conditions give an analysis window of " +
                    std::to_string(geometry.windowsize) + " pixels; at least " +
                    std::to_string(kMinimumWindowsize) + " are needed";
    return outcome;
  }
  const std::vector<float> first = to_float_colour_image(a);
  const std::vector<float> second = to_float_colour_image(b);
  CheckOptions options;
  options.Highest_Lum = conditions.Highest_Lum;
  options.Sampe_rate = conditions.Sampe_rate;
  options.lumcolor_threshold = kLumColorThreshold;
  options.threshold_high = kThresholdHigh;
  options.threshold_low = kThresholdLow;
  const Status status = session_.assess({first.data(), second.data(), a.width, a.height, landscape},
                                        {geometry.windowsize, geometry.startlevel, geometry.endlevel},
                                        options, outcome.findings);
  if (!status.ok) outcome.error = status.message;
  return outcome;
} catch (const std::bad_alloc&) {
  PairOutcome outcome;
  outcome.error = "out of memory";
  return outcome;
}

}  // namespace quorva
