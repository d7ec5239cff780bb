// One video file of a batch, kept open from one frame to the next.
#pragma once

#include <string>

#include "batch/video_readers.h"
#include "images/colour_image.h"

namespace quorva {

class VideoFrames {
 public:
  VideoFrames() = default;
  ~VideoFrames();
  VideoFrames(const VideoFrames&) = delete;
  VideoFrames& operator=(const VideoFrames&) = delete;

  // Opens the file, closing the one open before; false, with `error` naming the file, when it cannot be read
  // as a video.
  bool open(const std::string& path, std::string& error);
  const std::string& path() const { return path_; }
  long frames() const { return frames_; }
  // Reads frame `frame` (from 0); false, with `error` naming the frame and the file, when it cannot.
  bool read(long frame, ColourImage& image, std::string& error);

 private:
  void close();

  const VideoReaders* readers_ = nullptr;
  void* video_ = nullptr;
  std::string path_;
  long frames_ = 0;
};

}  // namespace quorva
