// Reads the two images of each pair of a batch: from image files, or from the frames of videos, which stay
// open from one frame to the next.
#pragma once

#include <string>

#include "batch/pair_job.h"
#include "batch/video_frames.h"
#include "images/colour_image.h"

namespace quorva {

struct LoadedPair {
  ColourImage left;
  ColourImage right;
  std::string error;  // why the pair could not be read; empty when both images are there
};

class PairReader {
 public:
  LoadedPair read(const PairJob& job);

 private:
  void read_frames(const PairJob& job, LoadedPair& pair);

  VideoFrames first_video_;
  VideoFrames second_video_;
};

}  // namespace quorva
