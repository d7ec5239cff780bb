// Marks one eye shows and the other does not, smaller than the analysis window (dust, a scratch, a flare, a
// specular highlight, a drop-out): where the first eye and the matched, colour-corrected second eye differ
// beyond what a pixel of matching error explains (kernels/one_eye_residual_kernel.h).
#pragma once

#include <vector>

#include "device/backend.h"
#include "quorvagpu/stereo_qc.h"

namespace quorva::qc {

struct OneEyeMark {
  QcRegion box;
  double contrast = 0;  // mean difference over the mark, levels of 0–255
  bool bright = false;  // the mark is brighter than what the other eye shows there
  QcEye eye = QcEye::kFirst;
  bool elongated = false;  // a line down the picture rather than a spot
};

// The marks whose difference reaches `least_contrast` and that no offset of the second eye within the
// parallax around them explains, strongest first. `second` is the eye `matching` matched to `first`. False
// when device memory, a copy or a launch failed.
bool find_one_eye_marks(device::Backend& backend, const float* first, const float* second,
                        const ParallaxFindings& matching, const QcColour& colour, int window,
                        double least_contrast, int threads_per_block, std::vector<OneEyeMark>& marks);

}  // namespace quorva::qc
