#include "cli/pair_progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace quorva {
namespace {

// How long a pair runs before its line appears: a second, or QUORVA_PROGRESS_AFTER seconds (0 or more).
std::chrono::duration<double> delay_before_the_line() {
  const char* text = std::getenv("QUORVA_PROGRESS_AFTER");
  if (text == nullptr || *text == '\0') return std::chrono::seconds(1);
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (*end != '\0' || !(seconds >= 0.0 && seconds <= 1e6)) return std::chrono::seconds(1);
  return std::chrono::duration<double>(seconds);
}

}  // namespace

PairProgress::PairProgress()
    : terminal_(isatty(STDERR_FILENO) != 0),
      delay_(delay_before_the_line()),
      start_(std::chrono::steady_clock::now()) {}

PairProgress::~PairProgress() { finish(); }

std::string PairProgress::line(const OffsetFindings& offset, int index, int offsets, int startlevel,
                               int endlevel) {
  return "contour check: sampling offset " + std::to_string(index + 1) + " of " + std::to_string(offsets) +
         " (" + std::to_string(offset.ox) + ", " + std::to_string(offset.oy) + "), levels " +
         std::to_string(startlevel) + "-" + std::to_string(endlevel - 1) + ": " +
         std::to_string(offset.count) + (offset.count == 1 ? " window flagged" : " windows flagged");
}

void PairProgress::follow(Session& session, int startlevel, int endlevel) {
  if (!terminal_) return;
  session.set_offset_hook([this, startlevel, endlevel](const OffsetFindings& offset, int index, int offsets) {
    if (std::chrono::steady_clock::now() - start_ < delay_) return;
    // Back to the start of the line, the new text, and the rest of the old one erased.
    std::fprintf(stderr, "\r%s\033[K", line(offset, index, offsets, startlevel, endlevel).c_str());
    std::fflush(stderr);
    drawn_ = true;
  });
}

void PairProgress::finish() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace quorva
