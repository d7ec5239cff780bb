// The contour check's plan: the twiddle tables of its transforms for one window geometry, computed once on
// the host and held read-only in device memory, where every backend's forms of the transforms read them. Only
// the tables of the modes that ran are made; the workspace releases them with its buffers.
#pragma once

#include <vector>

#include "device/backend.h"
#include "kernels/fourier_kernels.h"
#include "quorvagpu/method_constants.h"
#include "quorvagpu/transform_mode.h"

namespace quorva {

struct TransformPlan {
  // Exact mode: the forward twiddles of every used frequency (u, v), W² each, in the order the contour
  // check launches them (u outer, v inner); and the inverse twiddles of each used level, w⁴ each.
  kernels::Twiddle* forward = nullptr;
  kernels::Twiddle* inverse[kMaxLevels] = {};
  // Fast mode: the twiddles along one axis, W² forward and w² for each used level's inverse.
  kernels::Twiddle* forward_axis = nullptr;
  kernels::Twiddle* inverse_axis[kMaxLevels] = {};
};

// What the tables are made for: windows of W, the used frequencies along each axis, and the band window of
// each level (0 for a level that is not used).
struct PlanGeometry {
  int windowsize;
  std::vector<int> frequencies;
  std::vector<int> level_windowsize;
};

// Makes and uploads the tables `mode` needs that the plan does not hold yet. False when the device has not
// the memory or a copy failed; what was made stays for release_plan.
bool prepare_plan(device::Backend& backend, TransformPlan& plan, TransformMode mode, const PlanGeometry& g);

// Frees every table; safe to repeat.
void release_plan(device::Backend& backend, TransformPlan& plan);

}  // namespace quorva
