// Writing the disparity map of the compensated mode for users who want to look at it.
#pragma once

#include <string>

#include "quorvagpu/parallax.h"
#include "report/output_file.h"

namespace quorva {

// One float channel per pixel of the first eye, in the orientation the user gave: the disparity in pixels
// (x_second − x_first), not-a-number where the point is occluded. The format follows the extension of the
// path `file` was opened with, one that holds floats (.exr, .tif, .tiff, .pfm), as the command line insists.
// The encoder, which needs OpenImageIO and the many libraries behind it, is a module loaded only here, so
// that a run that writes no map never maps them. On failure `error` names the file and the reason.
bool write_disparity_image(OutputFile& file, const ParallaxFindings& findings, std::string& error);

}  // namespace quorva
