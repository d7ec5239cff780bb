// Reads the two images of each pair of a batch.
#pragma once

#include <string>

#include "batch/pair_job.h"
#include "colour_image.h"

namespace quorva {

struct LoadedPair {
  ColourImage left;
  ColourImage right;
  std::string error;  // why the pair could not be read; empty when both images are there
};

class PairReader {
 public:
  LoadedPair read(const PairJob& job);
};

}  // namespace quorva
