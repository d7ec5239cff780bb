// Host forms of the two exact transforms. Twiddles come from the workspace's plan (they depend on the
// frequency and the position in the window, never on the window), and sixteen windows are transformed side by
// side in the lanes of a vector, each lane summing in the element form's order: every window gets exactly the
// floats the element form computes. A run of forward launches, one per frequency, is done together: each
// block of windows is gathered once and transformed for every frequency of the run.
#include <algorithm>
#include <vector>

#include "host_forms/form_registration.h"
#include "host_forms/launch_twiddles.h"
#include "host_forms/vector_lanes.h"
#include "kernels/fourier_kernels.h"
#include "kernels/twiddle_tables.h"

namespace quorva::host_forms {
namespace {

using kernels::ForwardTransformArgs;
using kernels::InverseTransformArgs;
using kernels::Twiddle;

// Frequencies transformed together in one pass over a block's pixels, and band pixels computed together in
// one pass over its spectra: each loaded vector serves several sums.
constexpr int kFrequenciesPerPass = 4;
constexpr int kPixelsPerPass = 4;

// The pixels of windows first … first + kLanes − 1 as [c · W + r][channel][lane]; missing windows read 0.
void gather_windows(const ForwardTransformArgs& a, int first, int windows, float* out) {
  const int W = a.windowsize;
  for (int lane = 0; lane < kLanes; ++lane) {
    const int i = first + lane;
    const kernels::WindowOrigin o =
        kernels::window_origin(std::min(i, windows - 1), a.rgb_start, W, a.xthreads);
    for (int c = 0; c < W; ++c) {
      for (int r = 0; r < W; ++r) {
        for (int ch = 0; ch < 3; ++ch) {
          out[((c * W + r) * 3 + ch) * kLanes + lane] =
              i < windows
                  ? kernels::sample_or_zero(a.cuda_rgb, o.left + c, o.top + r, ch, a.xsamples, a.ysamples)
                  : 0.0f;
        }
      }
    }
  }
}

// The six sums of F frequencies for kLanes windows: fused multiply-adds, pixel after pixel.
template <int F>
QUORVA_LANE_CLONES void transform_windows(const float* pixels, const Twiddle* const* twiddles, int cells,
                                          float sums[F][6][kLanes]) {
  Lanes acc[F][6] = {};
  for (int cell = 0; cell < cells; ++cell) {
    const Lanes red = load_lanes(pixels + cell * 3 * kLanes);
    const Lanes green = load_lanes(pixels + (cell * 3 + 1) * kLanes);
    const Lanes blue = load_lanes(pixels + (cell * 3 + 2) * kLanes);
    for (int f = 0; f < F; ++f) {
      const Lanes C = Lanes{} + twiddles[f][cell].cosine;
      const Lanes S = Lanes{} + twiddles[f][cell].sine;
      acc[f][0] = fma_lanes(red, C, acc[f][0]);
      acc[f][1] = fma_lanes(red, S, acc[f][1]);
      acc[f][2] = fma_lanes(green, C, acc[f][2]);
      acc[f][3] = fma_lanes(green, S, acc[f][3]);
      acc[f][4] = fma_lanes(blue, C, acc[f][4]);
      acc[f][5] = fma_lanes(blue, S, acc[f][5]);
    }
  }
  for (int f = 0; f < F; ++f) {
    for (int k = 0; k < 6; ++k) store_lanes(sums[f][k], acc[f][k]);
  }
}

// Frequencies n … n + F − 1 of a run of launches, each with its twiddles.
template <int F>
void transform_and_store(const ForwardTransformArgs* launches, int n, const Twiddle* const* tables,
                         const float* pixels, int first, int windows) {
  const int W = launches[0].windowsize;
  float sums[F][6][kLanes];
  transform_windows<F>(pixels, tables + n, W * W, sums);
  for (int f = 0; f < F; ++f) {
    const ForwardTransformArgs& a = launches[n + f];
    for (int lane = 0; lane < kLanes && first + lane < windows; ++lane) {
      float* out = a.cuda_rgbpyr + kernels::cell_offset(first + lane, W, a.v, a.u);
      for (int k = 0; k < 6; ++k) out[k] = sums[f][k][lane];
    }
  }
}

// The spectra of windows first … first + kLanes − 1 as [s · w + t][float of the cell][lane], in the order
// the element form reads them; missing windows hold zeros.
void gather_spectra(const InverseTransformArgs& a, int first, int windows, float* out) {
  const int w = a.windowsize;
  for (int lane = 0; lane < kLanes; ++lane) {
    const int i = first + lane;
    for (int s = 0; s < w; ++s) {
      for (int t = 0; t < w; ++t) {
        const float* cell = a.cuda_rgbpyr + kernels::cell_offset(i, w, t, s);
        for (int k = 0; k < 6; ++k) out[((s * w + t) * 6 + k) * kLanes + lane] = i < windows ? cell[k] : 0.0f;
      }
    }
  }
}

// Red, green and blue sums of P band pixels for kLanes windows, each term formed as the element form does.
template <int P>
QUORVA_LANE_CLONES void inverse_pixels(const float* spectra, const Twiddle* const* twiddles, int cells,
                                       float sums[P][3][kLanes]) {
  Lanes acc[P][3] = {};
  for (int n = 0; n < cells; ++n) {
    const float* cell = spectra + n * 6 * kLanes;
    const Lanes re_r = load_lanes(cell), im_r = load_lanes(cell + kLanes);
    const Lanes re_g = load_lanes(cell + 2 * kLanes), im_g = load_lanes(cell + 3 * kLanes);
    const Lanes re_b = load_lanes(cell + 4 * kLanes), im_b = load_lanes(cell + 5 * kLanes);
    for (int j = 0; j < P; ++j) {
      const float C = twiddles[j][n].cosine;
      const float S = twiddles[j][n].sine;
      acc[j][0] += re_r * C - im_r * S;
      acc[j][1] += re_g * C - im_g * S;
      acc[j][2] += re_b * C - im_b * S;
    }
  }
  for (int j = 0; j < P; ++j) {
    for (int ch = 0; ch < 3; ++ch) store_lanes(sums[j][ch], acc[j][ch]);
  }
}

template <int P>
void inverse_and_store(const InverseTransformArgs& a, const Twiddle* table, const float* spectra, int m,
                       int first, int windows) {
  const int w = a.windowsize;
  const int cells = w * w;
  const Twiddle* twiddles[P];
  for (int j = 0; j < P; ++j) twiddles[j] = table + static_cast<std::size_t>(m + j) * cells;
  float sums[P][3][kLanes];
  inverse_pixels<P>(spectra, twiddles, cells, sums);
  for (int j = 0; j < P; ++j) {
    const int p = (m + j) / w;
    const int q = (m + j) % w;
    for (int lane = 0; lane < kLanes && first + lane < windows; ++lane) {
      float* out = a.cuda_rgb + kernels::cell_offset(first + lane, w, q, p);
      for (int ch = 0; ch < 3; ++ch)
        out[2 * ch] = kernels::clamp_band_value(sums[j][ch][lane], a.orig_windowsize);
    }
  }
}

std::size_t window_floats(int W, int floats_per_cell) {
  return static_cast<std::size_t>(W) * W * floats_per_cell * kLanes;
}

// The forward transform of one frequency: kLanes windows a chunk.
struct ForwardForm {
  explicit ForwardForm(const ForwardTransformArgs& args)
      : a(args),
        twiddles(a.twiddles, a.windowsize > 0 ? static_cast<std::size_t>(a.windowsize) * a.windowsize : 0,
                 [&](Twiddle* out) { kernels::fill_forward_twiddles(a.windowsize, a.u, a.v, out); }) {}
  int piece() const { return kLanes; }
  long long elements() const {
    return a.windowsize > 0 && a.xthreads > 0 ? static_cast<long long>(a.xthreads) * a.ythreads : -1;
  }
  std::size_t scratch_bytes() const {
    return device::scratch_bytes_for<float>(window_floats(a.windowsize, 3));
  }
  void operator()(int first, int end, device::Scratch& scratch) const {
    float* const pixels = scratch.take<float>(window_floats(a.windowsize, 3));
    gather_windows(a, first, end, pixels);
    const Twiddle* table = twiddles.data();
    transform_and_store<1>(&a, 0, &table, pixels, first, end);
  }
  const ForwardTransformArgs& a;
  LaunchTwiddles twiddles;
};

// Whether the launches differ in their frequency (and twiddles) only and each covers windows 0, 1, … in
// order.
bool one_image_many_frequencies(const ForwardTransformArgs* launches, int count, int block_size) {
  const ForwardTransformArgs& first = launches[0];
  for (int n = 0; n < count; ++n) {
    const ForwardTransformArgs& a = launches[n];
    if (a.threads != block_size || a.cuda_rgb != first.cuda_rgb || a.cuda_rgbpyr != first.cuda_rgbpyr ||
        a.rgb_start != first.rgb_start || a.windowsize != first.windowsize || a.xthreads != first.xthreads ||
        a.ythreads != first.ythreads || a.xsamples != first.xsamples || a.ysamples != first.ysamples) {
      return false;
    }
  }
  return first.windowsize > 0 && first.xthreads > 0;
}

void run_forward_transform(int blocks, int block_size, const void* args) {
  device::run_host_form<ForwardTransformArgs, kernels::fourier_pyr_level0_cuda_kernel, ForwardForm>(
      blocks, block_size, args);
}

// A run of forward launches of one image: each block of windows is gathered once for all of them.
void run_forward_transforms(int blocks, int block_size, const void* args, int count) {
  const auto* launches = static_cast<const ForwardTransformArgs*>(args);
  if (count <= 0) return;
  if (!one_image_many_frequencies(launches, count, block_size)) {
    for (int n = 0; n < count; ++n) run_forward_transform(blocks, block_size, &launches[n]);
    return;
  }
  const ForwardTransformArgs& a = launches[0];
  const int W = a.windowsize;
  const std::size_t cells = static_cast<std::size_t>(W) * W;
  std::vector<Twiddle> own;
  std::vector<const Twiddle*> tables(count);
  for (int n = 0; n < count; ++n) {
    tables[n] = launches[n].twiddles;
    if (tables[n] != nullptr) continue;
    own.resize(cells * count);
    kernels::fill_forward_twiddles(W, launches[n].u, launches[n].v, own.data() + cells * n);
    tables[n] = own.data() + cells * n;
  }
  const int windows =
      device::covered_elements(blocks, block_size, static_cast<long long>(a.xthreads) * a.ythreads);
  device::for_each_chunk(windows, kLanes, device::scratch_bytes_for<float>(window_floats(W, 3)),
                         [&](int first, int end, device::Scratch& scratch) {
                           float* const pixels = scratch.take<float>(window_floats(W, 3));
                           gather_windows(a, first, end, pixels);
                           int n = 0;
                           for (; n + kFrequenciesPerPass <= count; n += kFrequenciesPerPass) {
                             transform_and_store<kFrequenciesPerPass>(launches, n, tables.data(), pixels,
                                                                      first, end);
                           }
                           for (; n < count; ++n)
                             transform_and_store<1>(launches, n, tables.data(), pixels, first, end);
                         });
}

// The inverse transform: kLanes windows a chunk.
struct InverseForm {
  explicit InverseForm(const InverseTransformArgs& args)
      : a(args),
        twiddles(a.twiddles, a.windowsize > 0 ? kernels::inverse_twiddle_count(a.windowsize) : 0,
                 [&](Twiddle* out) { kernels::fill_inverse_twiddles(a.windowsize, out); }) {}
  int piece() const { return kLanes; }
  long long elements() const {
    return a.windowsize > 0 && a.xthreads > 0 ? static_cast<long long>(a.xthreads) * a.ythreads : -1;
  }
  std::size_t scratch_bytes() const {
    return device::scratch_bytes_for<float>(window_floats(a.windowsize, 6));
  }
  void operator()(int first, int end, device::Scratch& scratch) const {
    float* const spectra = scratch.take<float>(window_floats(a.windowsize, 6));
    gather_spectra(a, first, end, spectra);
    const int pixels = a.windowsize * a.windowsize;
    int m = 0;
    for (; m + kPixelsPerPass <= pixels; m += kPixelsPerPass)
      inverse_and_store<kPixelsPerPass>(a, twiddles.data(), spectra, m, first, end);
    for (; m < pixels; ++m) inverse_and_store<1>(a, twiddles.data(), spectra, m, first, end);
  }
  const InverseTransformArgs& a;
  LaunchTwiddles twiddles;
};

}  // namespace

const device::HostFormRegistration forward_form(static_cast<int>(kernels::KernelId::FourierLevel0),
                                                {run_forward_transform, run_forward_transforms});
QUORVA_HOST_FORM(InverseLevels, InverseForm);

}  // namespace quorva::host_forms
