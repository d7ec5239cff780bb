// Shots: runs of consecutive frames with the same findings, summed up in one line each, so that a
// supervisor reads a film's faults as the cuts they belong to rather than frame by frame.
#pragma once

#include <string>
#include <vector>

#include "report/film_frames.h"

namespace quorva {

struct Shot {
  long first = 0;  // frame numbers
  long last = 0;
  bool failed = false;  // its frames could not be judged
  std::vector<std::string> codes;
  std::string
      summary;  // "frames 1005–1010: excessive parallax, up to 2.3°; vertical misalignment, up to 3 px"
};

// The shots of the frames that can NOT form or could not be judged, from records sorted by frame: a shot
// ends where the findings change or a frame number is skipped.
std::vector<Shot> film_shots(const std::vector<const FrameRecord*>& sorted);

// A finding's worst value as the report writes it: "31 ΔE", "2.3°", "12 windows".
std::string value_text(const std::string& code, double value);

}  // namespace quorva
