// The QC's findings in plain words: each measure against its limits (in visual angle where it is a
// position), with the eye, the regions, the correction and the QC vocabulary's term.
#pragma once

#include <vector>

#include "qc/one_eye_marks.h"
#include "qc/scene_structure.h"
#include "quorvagpu/stereo_qc.h"

namespace quorva::qc {

// What the dense matching found, beside the measures of the points.
struct SceneFindings {
  std::vector<OneEyeMark> marks;
  std::vector<EdgeViolation> violations;
  OcclusionOrder order;
  UnreliableMatching unreliable;
  std::vector<ParallaxWindow> excessive;  // the matcher's windows beyond the comfortable range
};

// Appends the findings of the measures in `qc` and of `scene` to qc.findings.
void add_findings(StereoQc& qc, const SceneFindings& scene, int width, int height, const QcViewing& viewing,
                  const QcLimits& limits);

// The least number of voting occlusion runs for a judgement of the eyes' order.
constexpr int kLeastOcclusionRuns = 20;

}  // namespace quorva::qc
