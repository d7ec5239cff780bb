#include "checks/transform_plan.h"

#include <algorithm>
#include <cstddef>

#include "device/host_loop.h"
#include "kernels/twiddle_tables.h"

namespace quorva {
namespace {

using kernels::Twiddle;

// Entries made on the host at a time before they are uploaded: the host never holds a second copy of a large
// table.
constexpr std::size_t kStagedTwiddles = std::size_t{1} << 20;

// Allocates `count` twiddles on the device and fills them in parts of `part` entries, `fill(first part,
// parts, out)` writing parts first … first + parts − 1 side by side, spread over the cores.
template <class Fill>
bool upload_table(device::Backend& backend, Twiddle*& table, std::size_t parts, std::size_t part,
                  const Fill& fill) {
  void* memory = nullptr;
  if (!backend.malloc(&memory, parts * part * sizeof(Twiddle))) return false;
  table = static_cast<Twiddle*>(memory);
  const std::size_t per_stage = std::max<std::size_t>(1, kStagedTwiddles / std::max<std::size_t>(part, 1));
  std::vector<Twiddle> staged(std::min(parts, per_stage) * part);
  for (std::size_t first = 0; first < parts; first += per_stage) {
    const std::size_t count = std::min(per_stage, parts - first);
    device::for_each_chunk(static_cast<int>(count), 1, 0, [&](int n, int, device::Scratch&) {
      fill(first + n, staged.data() + static_cast<std::size_t>(n) * part);
    });
    if (!backend.memcpy_to_device(table + first * part, staged.data(), count * part * sizeof(Twiddle)))
      return false;
  }
  return true;
}

bool prepare_exact(device::Backend& backend, TransformPlan& plan, const PlanGeometry& g) {
  const int W = g.windowsize;
  const std::vector<int>& f = g.frequencies;
  if (plan.forward == nullptr && !f.empty()) {
    const auto fill = [&](std::size_t n, Twiddle* out) {
      kernels::fill_forward_twiddles(W, f[n / f.size()], f[n % f.size()], out);
    };
    if (!upload_table(backend, plan.forward, f.size() * f.size(), static_cast<std::size_t>(W) * W, fill))
      return false;
  }
  for (std::size_t k = 0; k < g.level_windowsize.size(); ++k) {
    const int w = g.level_windowsize[k];
    if (w <= 0 || plan.inverse[k] != nullptr) continue;
    // A table of w rows of w³: the band pixels of column p, row q and every frequency.
    const std::size_t row = kernels::inverse_twiddle_count(w) / w;
    const auto fill = [&](std::size_t p, Twiddle* out) {
      for (int q = 0; q < w; ++q) {
        for (int s = 0; s < w; ++s) {
          for (int t = 0; t < w; ++t)
            out[(static_cast<std::size_t>(q) * w + s) * w + t] =
                kernels::inverse_twiddle(w, static_cast<int>(p), q, s, t);
        }
      }
    };
    if (!upload_table(backend, plan.inverse[k], w, row, fill)) return false;
  }
  return true;
}

// The axis table of `size` as one part.
bool upload_axis_table(device::Backend& backend, Twiddle*& table, int size, double signed_two_pi) {
  return upload_table(
      backend, table, 1, static_cast<std::size_t>(size) * size,
      [&](std::size_t, Twiddle* out) { kernels::fill_axis_twiddles(size, signed_two_pi, out); });
}

bool prepare_fast(device::Backend& backend, TransformPlan& plan, const PlanGeometry& g) {
  if (plan.forward_axis == nullptr &&
      !upload_axis_table(backend, plan.forward_axis, g.windowsize, -kReferenceTwoPi))
    return false;
  for (std::size_t k = 0; k < g.level_windowsize.size(); ++k) {
    const int w = g.level_windowsize[k];
    if (w <= 0 || plan.inverse_axis[k] != nullptr) continue;
    if (!upload_axis_table(backend, plan.inverse_axis[k], w, kReferenceTwoPi)) return false;
  }
  return true;
}

void release_table(device::Backend& backend, Twiddle*& table) {
  if (table != nullptr) backend.free(table);
  table = nullptr;
}

}  // namespace

bool prepare_plan(device::Backend& backend, TransformPlan& plan, TransformMode mode, const PlanGeometry& g) {
  if (g.windowsize <= 0) return true;
  return mode == TransformMode::exact ? prepare_exact(backend, plan, g) : prepare_fast(backend, plan, g);
}

void release_plan(device::Backend& backend, TransformPlan& plan) {
  release_table(backend, plan.forward);
  release_table(backend, plan.forward_axis);
  for (int k = 0; k < kMaxLevels; ++k) {
    release_table(backend, plan.inverse[k]);
    release_table(backend, plan.inverse_axis[k]);
  }
}

}  // namespace quorva
