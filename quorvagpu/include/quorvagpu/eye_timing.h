// The two eyes of a film out of step in time. Fed the pairs of consecutive frames in order, it tells from
// their motion whether the second eye shows what the first showed some frames earlier (it lags) or later
// (it leads): how much each eye's picture changes from one frame to the next is nearly the same in both
// eyes whatever the parallax, so the second eye's changes follow the first's with the offset between them.
// Only motion that changes tells (a cut, a start, a stop): a steady pan looks alike at every offset.
#pragma once

#include <deque>
#include <vector>

#include "quorvagpu/quorvagpu.h"
#include "quorvagpu/stereo_qc.h"

namespace quorva {

class QUORVAGPU_API EyeTiming {
 public:
  // The largest offset looked for, in frames, and how many frames' motion an answer compares; an answer
  // takes kFramesNeeded frames in a row.
  static constexpr int kMostFrames = 2;
  static constexpr int kFramesJudged = 8;
  static constexpr int kFramesNeeded = kFramesJudged + 2 * kMostFrames + 1;

  // Adds the next frame's pair (the user's images, width × height, three floats a pixel on 0–255) and
  // returns the offset over the frames so far: +k when the second eye lags the first by k frames, −k when it
  // leads, 0 when they are in step or while too few frames, or too little motion, tell.
  int add(const float* first, const float* second, int width, int height);
  // Forgets the frames added: the next one follows a gap or a cut.
  void restart();

 private:
  struct Frame {
    std::vector<float> first;  // small grey copies of each eye
    std::vector<float> second;
  };
  std::deque<Frame> frames_;
};

// Adds the finding of an `offset` as EyeTiming gives it (none for 0) to `qc`.
QUORVAGPU_API void add_eye_timing_finding(int offset, StereoQc& qc);

}  // namespace quorva
