// Where the two eyes come from: two files, or one file that holds both.
#pragma once

#include <string>

#include "images/colour_image.h"
#include "images/size_check.h"
#include "inputs/stereo_layout.h"

namespace quorva {

// Reads the left and right eyes. With kTwoFiles, `first_path` and `second_path` hold one eye each; otherwise
// `first_path` holds both in `layout` (kAuto: an MPO file, a multi-view OpenEXR file, or a frame twice as
// wide as 16:9 side by side). `swap` exchanges the eyes, for files that put the right eye first.
// `eye_check` is asked once the first header gives the eyes' size, before any pixel is decoded, and its
// refusal becomes `error` as it stands; a second file of another size is refused from its header. On any
// other failure `error` names the file and the reason.
bool read_eye_images(const std::string& first_path, const std::string& second_path, StereoLayout layout,
                     bool swap, ColourImage& left, ColourImage& right, std::string& error,
                     const EyeSizeCheck& eye_check = {});

// The eyes of one frame that holds both in a frame layout (kAuto: told from the frame's size, as for a
// file); `name` names the frame in the error.
bool split_eye_frame(const std::string& name, const ColourImage& frame, StereoLayout layout,
                     ColourImage& left, ColourImage& right, std::string& error);

// Whether eyes read from two files have the same size; if not, `error` names both files and their sizes.
bool same_size_eyes(const std::string& first_path, const std::string& second_path, const ColourImage& left,
                    const ColourImage& right, std::string& error);

}  // namespace quorva
