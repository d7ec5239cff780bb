// The progress of a batch on standard error, only when standard error is a terminal: a bar, the pairs done
// of the total, pairs per second and the time left, redrawn in place on one line.
#pragma once

#include <chrono>
#include <string>

namespace quorva {

class BatchProgress {
 public:
  // `total` pairs to judge in this run.
  explicit BatchProgress(long total);
  // Draws the line after `done` pairs.
  void update(long done);
  // Clears the line, so that what follows starts on a clean one.
  void finish();

  // The line for `done` of `total` pairs after `seconds`, `width` characters of bar.
  static std::string line(long done, long total, double seconds, int width = 30);

 private:
  bool shown_;
  long total_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace quorva
