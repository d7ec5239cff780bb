// The library's exported entry points: thin wrappers over the internal bodies. Memory that runs out ends an
// entry point with its failure value and a message, never with an exception into the program.
#include <omp.h>

#include <new>

#include "checks/compare_workspace.h"
#include "checks/contour_check.h"
#include "checks/device_selection.h"
#include "checks/lumcolor_check.h"
#include "device/messages.h"
#include "device/runtime.h"
#include "quorvagpu/quorvagpu.h"
#include "quorvagpu/transform_mode.h"
#include "quorvagpu/workspace_size.h"

namespace {

template <class Result, class Body>
Result unless_out_of_memory(const char* during, Result failure, const Body& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    quorva::say_failure(quorva::library_messages(), "QUORVA: out of memory during %s\n", during);
    return failure;
  }
}

}  // namespace

bool InitCUDA_Export() {
  return unless_out_of_memory("device selection", false, [] {
    return quorva::select_device(quorva::device::runtime(), quorva::selected_device());
  });
}

bool Malloc_Binocular_Compare_cuda_Export(int clos, int rows, int windowsize, int endlevel, int startlevel) {
  return unless_out_of_memory("the creation of the comparison workspace", false, [&] {
    return quorva::create_workspace(quorva::device::runtime(), quorva::workspace(), clos, rows, windowsize,
                                    endlevel, startlevel);
  });
}

unsigned long long Binocular_Compare_bytes_Export(int clos, int rows, int windowsize, int endlevel,
                                                  int startlevel) {
  return quorva::workspace_bytes(clos, rows, windowsize, endlevel, startlevel, omp_get_max_threads());
}

int Binocular_LumColorCompare_cuda_Export(float* image0, float* image1, float threshold) {
  return unless_out_of_memory("the luminance-colour check", -1, [&] {
    return quorva::lumcolor_check(quorva::device::runtime(), quorva::workspace(), image0, image1, threshold,
                                  quorva::threads_per_block());
  });
}

// The images are not read: the check works on the copies the colour check left on the device.
int Binocular_ContourCompare_cuda_Export(float*, float*, float DisplayHighestLum, float threshold_high,
                                         float threshold_low, int Sampe_rate, bool) {
  return unless_out_of_memory("the contour check", -1, [&] {
    return quorva::contour_check(quorva::device::runtime(), quorva::workspace(), DisplayHighestLum,
                                 threshold_high, threshold_low, Sampe_rate, quorva::threads_per_block());
  });
}

void FreeSpace_cuda_Export() { quorva::release_workspace(quorva::device::runtime(), quorva::workspace()); }

void SetTransformMode_Export(quorva::TransformMode mode) { quorva::workspace().transform_mode = mode; }
