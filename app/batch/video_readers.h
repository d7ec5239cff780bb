// Frames of video files, decoded by FFmpeg's libraries, as a table of functions. They live in the module
// libquorva_video.so, loaded the first time a batch reads a video, so that other runs map none of FFmpeg's
// libraries.
#pragma once

#include <string>

#include "images/colour_image.h"
#include "oiio/optional_module.h"

namespace quorva {

struct VideoReaders {
  static constexpr unsigned kVersion = 1;  // raised whenever this table changes
  ModuleStamp stamp;
  // Opens a video file and counts its frames; null, with `why`, when it cannot be read as a video.
  void* (*open)(const std::string& path, long& frames, std::string& why);
  // Reads frame `frame` (from 0) as the checks' float colour image: 8-bit samples as they are, deeper ones
  // as 16-bit values · 255 / 65535. Sizes beyond the program's limits are refused before decoding.
  bool (*read)(void* video, long frame, ColourImage& image, std::string& why);
  void (*close)(void* video);
};

// The module's table, loaded once; null, with `why` saying what failed, when the module cannot be loaded.
const VideoReaders* video_readers(std::string& why);

}  // namespace quorva

// The module's entry point, looked up by name.
extern "C" const quorva::VideoReaders* quorva_video_readers();
