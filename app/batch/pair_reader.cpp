#include "batch/pair_reader.h"

#include <new>

#include "image_input.h"

namespace quorva {

LoadedPair PairReader::read(const PairJob& job) try {
  LoadedPair pair;
  if (read_image(job.left, pair.left, pair.error)) {
    read_image(job.right, pair.right, pair.error);
  }
  return pair;
} catch (const std::bad_alloc&) {
  LoadedPair pair;
  pair.error = "out of memory for the images of the pair";
  return pair;
}

}  // namespace quorva
