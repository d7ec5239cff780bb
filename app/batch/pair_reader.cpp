/*
 * Loads the two images of one PairJob, either from video frames or from image files. Videos go
 * through the two VideoFrames members, which are reopened only when a job names another path, so
 * consecutive frames of the same videos reuse the open files. Image files go through
 * read_eye_images, with a check that can refuse the pair from its header sizes. Every failure,
 * running out of memory included, ends up in LoadedPair::error.
 */
#include "batch/pair_reader.h"

#include <new>
#include <utility>

#include "inputs/stereo_input.h"
#include "judging/pair_admission.h"

namespace quorva {
namespace {

bool read_frame(VideoFrames& video, const std::string& path, long frame, ColourImage& image,
                std::string& error) {
  // A failed open sets error and skips the read.
  return (video.path() == path || video.open(path, error)) && video.read(frame, image, error);
}

}  // namespace

void PairReader::read_frames(const PairJob& job, LoadedPair& pair) {
  if (job.right.empty()) {
    ColourImage frame;
    if (!read_frame(first_video_, job.left, job.frame, frame, pair.error) ||
        !split_eye_frame(job.left, frame, job.layout, pair.left, pair.right, pair.error)) {
      return;
    }
  } else if (!read_frame(first_video_, job.left, job.frame, pair.left, pair.error) ||
             !read_frame(second_video_, job.right, job.frame, pair.right, pair.error) ||
             !same_size_eyes(job.left, job.right, pair.left, pair.right, pair.error)) {
    return;
  }
  // Swapping after the images are read serves both the single-video layouts and two videos.
  if (job.swap) std::swap(pair.left, pair.right);
}

LoadedPair PairReader::read(const PairJob& job) try {
  LoadedPair pair;
  if (job.video) {
    read_frames(job, pair);
  } else {
    // Refused from the headers when the pair cannot be judged, before any pixel is decoded.
    const EyeSizeCheck admit = [&job](std::int64_t width, std::int64_t height, std::uint64_t reading) {
      return admit_pair(width, height, job.conditions, reading).message;
    };
    read_eye_images(job.left, job.right, job.layout, job.swap, pair.left, pair.right, pair.error, admit);
  }
  return pair;
} catch (const std::bad_alloc&) {
  LoadedPair pair;
  pair.error = "out of memory for the images of the pair";
  return pair;
}

}  // namespace quorva
