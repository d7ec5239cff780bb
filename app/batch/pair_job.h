// One pair of a batch run: where its two images come from and the viewing conditions it is judged under.
#pragma once

#include <string>

#include "inputs/stereo_layout.h"
#include "judging/judgement_conditions.h"

namespace quorva {

struct PairJob {
  long frame = 0;  // the frame number of a sequence or (from 0) of a video, or the line of the pair in a list
  std::string left;
  std::string right;  // empty when `left` holds both eyes in `layout`
  JudgementOptions conditions;
  StereoLayout layout = StereoLayout::kTwoFiles;
  bool swap = false;   // the right eye comes first
  bool video = false;  // `left` and `right` are video files and `frame` is a frame of them
};

}  // namespace quorva
