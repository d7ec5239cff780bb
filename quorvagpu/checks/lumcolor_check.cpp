#include "checks/lumcolor_check.h"

#include "checks/kernel_catalogue.h"
#include "device/messages.h"

namespace quorva {
namespace {

// The running sums' column plane lies in the first eye's pyramid, which holds nothing before the contour
// check; it is always large enough for images a window fits, and checked all the same.
double* column_sums_plane(const CompareWorkspace& ws) { return reinterpret_cast<double*>(ws.dev_pyr[0]); }

bool running_sums_fit(const CompareWorkspace& ws) {
  return ws.pyr_length * sizeof(float) >= static_cast<std::size_t>(ws.clos) * ws.rows * sizeof(double);
}

// The screening mode's window test: the columns' running sums, then the rows'.
bool running_window_sums(device::Backend& backend, CompareWorkspace& ws, float threshold, int T,
                         float* dev_sums) {
  return launch(backend, catalogue::ColumnBoxSums, device::blocks_for(ws.clos, T), T,
                {T, ws.dev_lab[0], ws.dev_lab[1], column_sums_plane(ws), ws.windowsize, ws.clos, ws.rows}) &&
         launch(
             backend, catalogue::WindowBoxSums, device::blocks_for(ws.rows, T), T,
             {T, column_sums_plane(ws), ws.dev_result, ws.windowsize, threshold, ws.clos, ws.rows, dev_sums});
}

// Image g into dev_rgb[g]; a landscape one lands in dev_lab[g] first, which holds nothing before the
// conversion, and is turned from there.
bool upload_image(device::Backend& backend, CompareWorkspace& ws, int g, const float* image, bool turn, int T,
                  int blocks) {
  const std::size_t bytes = ws.pixel_floats() * sizeof(float);
  if (!backend.memcpy_to_device(turn ? ws.dev_lab[g] : ws.dev_rgb[g], image, bytes)) {
    say(ws.messages, "CUDA Memcpy error!\n");
    return false;
  }
  return !turn || launch(backend, catalogue::TurnToPortrait, blocks, T,
                         {T, ws.dev_lab[g], ws.dev_rgb[g], ws.clos, ws.rows});
}

}  // namespace

int lumcolor_check(device::Backend& backend, CompareWorkspace& ws, const float* image0, const float* image1,
                   float threshold, int threads_per_block, float* dev_sums, bool turn) {
  const int T = threads_per_block;
  const int blocks = device::blocks_for(static_cast<long long>(ws.clos) * ws.rows, T);
  const float* images[2] = {image0, image1};
  for (int g = 0; g < 2; ++g) {
    if (!upload_image(backend, ws, g, images[g], turn, T, blocks)) return -1;
  }
  bool launched = true;
  for (int g = 0; g < 2; ++g) {
    launched = launched && launch(backend, catalogue::RGB2XYZ, blocks, T,
                                  {T, ws.dev_rgb[g], ws.dev_lab[g], ws.clos, ws.rows, ws.arithmetic()});
    launched = launched && launch(backend, catalogue::XYZ2LAB, blocks, T,
                                  {T, ws.dev_lab[g], ws.dev_lab[g], ws.clos, ws.rows, ws.arithmetic()});
  }
  launched = launched && (ws.transform_mode == TransformMode::fast && running_sums_fit(ws)
                              ? running_window_sums(backend, ws, threshold, T, dev_sums)
                              : launch(backend, catalogue::CompareLumColor, blocks, T,
                                       {T, ws.dev_lab[0], ws.dev_lab[1], ws.dev_result, ws.windowsize,
                                        threshold, ws.clos, ws.rows, dev_sums}));
  if (!launched) return -1;
  if (!backend.memcpy_to_host(ws.host_result.data(), ws.dev_result, ws.result_floats() * sizeof(float))) {
    say(ws.messages, "cudaMemcpy error! \n");
    return -1;
  }
  return count_lumcolor_flags(ws);
}

int count_lumcolor_flags(const CompareWorkspace& ws) {
  int count = 0;
  for (int y = 0; y < ws.rows - ws.windowsize; ++y) {
    for (int x = 0; x < ws.clos - ws.windowsize; ++x) {
      if (ws.host_result[static_cast<std::size_t>(y) * ws.clos + x] > 100.0) ++count;
    }
  }
  return count;
}

}  // namespace quorva
