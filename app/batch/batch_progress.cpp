/*
 * Draws a batch's progress on standard error. The constructor records the start time and whether
 * standard error is a terminal; update builds the text with line and redraws it in place, and
 * finish erases it. When standard error is not a terminal, update and finish do nothing.
 */
#include "batch/batch_progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace quorva {
namespace {

// Rounds to whole seconds: 3725.4 gives 1:02:05, and 125 gives 2:05.
std::string duration_text(double seconds) {
  const long s = std::lround(seconds);
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  }
  return text;
}

}  // namespace

BatchProgress::BatchProgress(long total)
    : shown_(isatty(STDERR_FILENO) != 0), total_(total), start_(std::chrono::steady_clock::now()) {}

std::string BatchProgress::line(long done, long total, double seconds, int width) {
  // Integer arithmetic: width 30, 7 done of 20 gives 210 / 20 = 10 filled. With total 0 the bar is
  // full.
  const int filled = total > 0 ? static_cast<int>(width * done / total) : width;
  std::string text = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] " +
                     std::to_string(done) + "/" + std::to_string(total) + " pairs";
  // The rate and time left appear only once a pair is done and time has passed, so neither divides
  // by zero. For example, 10 of 40 pairs in 20 s gives 0.50 pairs/s and 2 s a pair, so 30 pairs
  // take 60 s, shown as 1:00 left.
  if (done > 0 && seconds > 0) {
    const double pairs_done = static_cast<double>(done);
    char rate[64];
    std::snprintf(rate, sizeof rate, "  %.2f pairs/s", pairs_done / seconds);
    text += rate;
    text += "  " + duration_text(seconds / pairs_done * static_cast<double>(total - done)) + " left";
  }
  return text;
}

void BatchProgress::update(long done) {
  if (!shown_) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // Back to the start of the line, the new text, and the rest of the old one erased.
  std::fprintf(stderr, "\r%s\033[K", line(done, total_, seconds).c_str());
  std::fflush(stderr);
}

void BatchProgress::finish() {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
}

}  // namespace quorva
