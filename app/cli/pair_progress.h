// The progress of one pair on standard error, when that is a terminal and the pair has taken longer than a
// second (or the seconds QUORVA_PROGRESS_AFTER gives): the contour check's sampling offset at hand and the
// levels it compares, redrawn in place on one line. Nothing of it reaches a log.
#pragma once

#include <chrono>
#include <string>

#include "quorvagpu/findings.h"

namespace quorva {

class PairProgress {
 public:
  PairProgress();
  ~PairProgress();
  PairProgress(const PairProgress&) = delete;
  PairProgress& operator=(const PairProgress&) = delete;

  // Tells the session's offsets to this line from now on; the levels are those of the pair's geometry.
  void follow(Session& session, int startlevel, int endlevel);
  // Clears the line, when one was drawn, so that the report goes on from a clean line.
  void finish();

  // The line after offset `index` (from 0) of `offsets`.
  static std::string line(const OffsetFindings& offset, int index, int offsets, int startlevel, int endlevel);

 private:
  bool terminal_;
  bool drawn_ = false;
  std::chrono::duration<double> delay_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace quorva
