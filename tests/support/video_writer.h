// Writes a short video for tests with the ffmpeg program: lossless (PNG frames in a QuickTime file), so
// that every frame reads back as the exact pixels it was made from.
#pragma once

#include <string>
#include <vector>

#include "support/bmp_writer.h"

namespace quorva::test {

// Throws when ffmpeg cannot be run or fails.
void write_video(const std::string& path, const std::vector<RgbImage>& frames);

}  // namespace quorva::test
