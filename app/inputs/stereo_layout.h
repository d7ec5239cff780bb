// Frames that hold both eyes: side by side or over-under, at full or half resolution per eye.
#pragma once

#include <string>

#include "images/colour_image.h"

namespace quorva {

enum class StereoLayout {
  kTwoFiles,        // no layout: one file per eye
  kSideBySide,      // left eye in the left half
  kSideBySideHalf,  // the same, each eye squeezed to half its width
  kOverUnder,       // left eye in the top half
  kOverUnderHalf,   // the same, each eye squeezed to half its height
  kMpo,             // a stereo camera's multi-picture file
  kAuto,            // decided from the file
};

// The layout named on the command line ("sbs", "sbs-half", "ou", "ou-half", "mpo", "auto"); false for any
// other name.
bool parse_stereo_layout(const std::string& name, StereoLayout& layout);
const char* stereo_layout_name(StereoLayout layout);

// The layout `auto` takes for a frame of this size: side by side when it is twice as wide as a 16:9 frame,
// otherwise kAuto, meaning that it cannot tell.
StereoLayout layout_from_frame_size(std::int32_t width, std::int32_t height);

// The size of each eye that split_stereo_frame cuts from a frame of width × height pixels in a frame layout.
void eye_size_in_frame(StereoLayout layout, std::int64_t& width, std::int64_t& height);

// The two eyes cut from a frame, first the left (or top) part; or `error` saying why the frame cannot be cut.
struct EyePair {
  ColourImage first;
  ColourImage second;
  std::string error;
};

// Cuts a frame in one of the four frame layouts. Half layouts are stretched back to full size by repeating
// each pixel, so that windows keep their visual size. A width (height) that does not split evenly is refused.
EyePair split_stereo_frame(const ColourImage& frame, StereoLayout layout);

}  // namespace quorva
