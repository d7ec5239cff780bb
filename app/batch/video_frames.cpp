/*
 * Holds one video opened through the video module's function table, with its handle, path and
 * frame count. open closes any earlier video first, and the destructor closes the last one.
 */
#include "batch/video_frames.h"

namespace quorva {

VideoFrames::~VideoFrames() { close(); }

void VideoFrames::close() {
  if (video_ != nullptr) readers_->close(video_);
  video_ = nullptr;
  path_.clear();
  frames_ = 0;
}

bool VideoFrames::open(const std::string& path, std::string& error) {
  close();
  std::string why;
  readers_ = video_readers(why);
  if (readers_ != nullptr) video_ = readers_->open(path, frames_, why);
  if (video_ == nullptr) {
    error = "cannot read video '" + path + "': " + why;
    return false;
  }
  path_ = path;
  return true;
}

bool VideoFrames::read(long frame, ColourImage& image, std::string& error) {
  std::string why;
  if (frame < 0 || frame >= frames_) {
    // With 100 frames, frame 100 fails with "the video's last frame is 99"; the module is not
    // asked.
    why =
        frames_ == 0 ? "the video has no frames" : "the video's last frame is " + std::to_string(frames_ - 1);
  } else if (readers_->read(video_, frame, image, why)) {
    return true;
  }
  error = "cannot read frame " + std::to_string(frame) + " of '" + path_ + "': " + why;
  return false;
}

}  // namespace quorva
