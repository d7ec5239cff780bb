// Writes a short video for tests with the ffmpeg program: by default lossless (PNG frames, in a QuickTime
// file when the path ends in .mov), so that every frame reads back as the exact pixels it was made from.
#pragma once

#include <string>
#include <vector>

#include "support/bmp_writer.h"

namespace quorva::test {

// `encoding` is ffmpeg's options for the video stream (codec, pixel format, quality); the container follows
// the path's extension. Throws when ffmpeg cannot be run or fails.
void write_video(const std::string& path, const std::vector<RgbImage>& frames,
                 const std::vector<std::string>& encoding = {"-c:v", "png"});

}  // namespace quorva::test
