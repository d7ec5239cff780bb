/*
 * Implements the one intercepting method of the snapshot backend: each copy back first adds a
 * snapshot of the watched workspace, then goes to the wrapped backend.
 */
#include "offset_snapshots.h"

namespace quorva::bench {

bool SnapshotBackend::memcpy_to_host(void* dst, const void* src, std::size_t bytes) {
  if (ws_ != nullptr) {
    const CompareWorkspace& ws = *ws_;
    const std::size_t N = ws.windows();
    OffsetSnapshot s;
    s.level_planes.assign(ws.dev_pyr[0], ws.dev_pyr[0] + ws.endlevel * N);
    for (int g = 0; g < 2; ++g) {
      s.bands[g].resize(ws.endlevel);
      for (int k = ws.startlevel; k < ws.endlevel; ++k) {
        const std::size_t w = ws.level_table[k].level_windowsize;
        const float* band = ws.dev_pyr[g] + ws.level_table[k].level_offset;
        // A band holds w² cells per window and six floats per cell; w = 8 and N = 100 give 38,400
        // floats.
        s.bands[g][k].assign(band, band + w * w * N * 6);
      }
      s.averagelum[g].assign(ws.dev_averagelum[g], ws.dev_averagelum[g] + N);
    }
    snapshots_.push_back(std::move(s));
  }
  return inner_.memcpy_to_host(dst, src, bytes);
}

}  // namespace quorva::bench
