// One pair judged: the memory it needs, the reflection of a landscape pair to portrait, the analysis window,
// then both checks in a session. The single run and every pair of a batch go through here, so that they
// refuse the same pairs for the same reasons, in the same words.
#pragma once

#include <cstdint>
#include <string>

#include "check_options.h"
#include "colour_image.h"
#include "judgement_conditions.h"
#include "quorvagpu/findings.h"
#include "viewing_geometry.h"

namespace quorva {

// Why a pair got no verdict, and the exit status a single run ends with for it.
struct PairFault {
  int status = 0;  // kExitFailure or kExitUsage; 0 when the pair was judged
  std::string message;
  bool ok() const { return status == 0; }
};

// What a run does between the steps of a judgement: the single run prints its report as it goes, and every
// front end may compensate the second eye.
class JudgeSteps {
 public:
  virtual ~JudgeSteps() = default;
  // The pair will be judged in portrait, clos × rows pixels.
  virtual void portrait(int /*clos*/, int /*rows*/) {}
  // The workspace is ready; the eyes are still as the user gave them, and are turned to portrait for the
  // checks that come next. A fault stops the judgement.
  virtual PairFault before_checks(ColourImage& /*first*/, ColourImage& /*second*/,
                                  const ViewingGeometry& /*geometry*/) {
    return {};
  }
};

// Whether a pair of eyes of width × height pixels (as given) can be judged under `conditions` in this
// process: the analysis window must fit in the images (status kExitUsage when not), and the memory the
// judgement takes, with `reading_bytes` more while files are decoded and less the `held_bytes` of it held
// already, must be there (kExitFailure). Asked from the files' headers before any pixel is decoded, and by
// judge_pair.
PairFault admit_pair(std::int64_t width, std::int64_t height, const JudgementConditions& conditions,
                     std::uint64_t reading_bytes = 0, std::uint64_t held_bytes = 0);

// Judges the eyes `first` and `second` (of the same size) under `conditions`; values outside 0–255 and
// not-a-number are first brought to the range as the image readers bring them (keep_in_colour_range), and
// a landscape pair is reflected in place. The checks keep what `keeping` says (check_options.h).
// `findings` is complete when the fault is none.
PairFault judge_pair(Session& session, ColourImage& first, ColourImage& second,
                     const JudgementConditions& conditions, Keeping keeping, JudgeSteps& steps,
                     Findings& findings);

}  // namespace quorva
