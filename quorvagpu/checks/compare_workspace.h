// The comparison workspace: the geometry of one run, the window grid, every device buffer the two checks
// use, the level table and the filters. One per process, created once and released once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "checks/filter_bank.h"
#include "checks/transform_plan.h"
#include "device/backend.h"
#include "device/messages.h"
#include "kernels/float_powers.h"
#include "quorvagpu/transform_mode.h"

namespace quorva {

struct LevelInfo {
  int level_windowsize = 0;
  int level_offset = 0;  // floats from the start of a pyramid buffer; set for used levels only
};

struct CompareWorkspace {
  int clos = 0;
  int rows = 0;
  int windowsize = 0;
  int endlevel = 0;
  int startlevel = 0;
  int x_threads = 0;           // windows across
  int y_threads = 0;           // windows down
  std::size_t pyr_length = 0;  // floats in each pyramid buffer

  std::vector<float> host_result;  // clos · rows
  float* dev_rgb[2] = {};
  float* dev_lab[2] = {};
  float* dev_result = nullptr;
  float* dev_rgbpyr[2] = {};
  float* dev_pyr[2] = {};
  float* dev_averagelum[2] = {};
  float* dev_freq_filter[kMaxLevels] = {};
  LevelInfo level_table[kMaxLevels] = {};
  TransformPlan plan;  // the transforms' twiddles, made when the contour check first runs in a mode
  MessageSink messages = library_messages();            // where the workspace and the checks say what they do
  TransformMode transform_mode = TransformMode::exact;  // how the checks compute transforms and colours

  int windows() const { return x_threads * y_threads; }
  // The screening mode converts colours in its quicker single-precision arithmetic.
  kernels::Arithmetic arithmetic() const {
    return transform_mode == TransformMode::fast ? kernels::Arithmetic::screening
                                                 : kernels::Arithmetic::exact;
  }
  std::size_t pixel_floats() const { return static_cast<std::size_t>(clos) * rows * 3; }
  // The colour check's result plane holds one float a pixel.
  std::size_t result_floats() const { return static_cast<std::size_t>(clos) * rows; }
};

// The library's workspace.
CompareWorkspace& workspace();

// Allocates every buffer, prints the window grid and uploads the filter of every used level. On the first
// failure it prints why and returns false; what was allocated stays for release_workspace.
bool create_workspace(device::Backend& backend, CompareWorkspace& ws, int clos, int rows, int windowsize,
                      int endlevel, int startlevel);

// Bytes that comparing images of clos × rows pixels takes on the host: the workspace create_workspace makes,
// and the tables and working buffers the checks add while they run on `threads` threads. 0 when no
// workspace can be made for this geometry.
std::uint64_t workspace_bytes(int clos, int rows, int windowsize, int endlevel, int startlevel, int threads);

// Frees every buffer; safe on a workspace never (or only partly) created, and safe to repeat.
void release_workspace(device::Backend& backend, CompareWorkspace& ws);

}  // namespace quorva
