// The screening mode's transforms: the spectra and band images of fourier_kernels.h, in the same layouts and
// up to rounding, computed one axis at a time, so that a window costs about W³ operations instead of W⁴.
// One element per window i of the grid (column i mod xthreads, row i div xthreads):
// - separable_forward_rows: for every row r of the window and column frequency j = 0 … m, the row's
//   coefficient Σ_c x(r, c)·e^(−2πi′jc/W), red, green and blue, into a scratch plane, six floats per
//   (row, frequency);
// - separable_forward_columns: from those, every frequency −m … m along both axes (the ones the used levels
//   keep), written to the window spectra at cell ((i·W + v)·W + u)·6 as fourier_pyr_level0 writes them;
// - separable_inverse_columns: a level spectrum along its rows' axis, for the column frequencies s = 0 … w/2,
//   into a scratch plane; it may read the level spectrum straight from the window spectra through the level's
//   filter;
// - separable_inverse_rows: from those, the band image, scaled by 1/W² and clamped, red, green and blue in
//   slots 0, 2, 4 of cell ((i·w + q)·w + p)·6, as Inv_fourier_pyr_levels writes it.
// The spectrum of a real image is conjugate-symmetric, F(−v, −u) = conj F(v, u): only the non-negative
// column frequencies are transformed, the others are written (forward) or counted (inverse) as conjugates.
// Positions n and size − n have the same cosine and opposite sines, so each such pair is folded into a sum
// and a difference before it is multiplied. Twiddles are the exact transforms' along one axis (the same
// float phase, the same double sine and cosine rounded to float); every sum is float, in a fixed order.
#pragma once

#include "kernels/fourier_kernels.h"

namespace quorva::kernels {

// The twiddle of frequency k at position n along an axis of `size`: the exact transforms' twiddle of
// frequency (k, 0) at position (n, 0).
QUORVA_KERNEL_BODY Twiddle axis_twiddle(int k, int n, int size, double signed_two_pi) {
  return twiddle(fourier_phase(k * n, 0, size), signed_two_pi);
}

// The index of frequency −k along an axis of `size`, in discrete-Fourier order.
QUORVA_KERNEL_BODY int negative_frequency(int k, int size) { return k == 0 ? 0 : size - k; }

// Σ_n value(n)·(C + iS) over n = 0 … size − 1 for real or complex values, with n and size − n folded:
// accumulates the cosine part in `cos_sums` and the sine part in `sin_sums` (k floats each), so that the sum
// for frequency +k is cos_sums + i·sin_sums and for −k is cos_sums − i·sin_sums. Unpaired positions (0, and
// size/2 when size is even) come first and last.
template <int K, class Values, class Twiddles>
QUORVA_KERNEL_BODY void folded_axis_sums(int size, const Values& values, const Twiddles& twiddles,
                                         float cos_sums[K], float sin_sums[K]) {
  for (int k = 0; k < K; ++k) cos_sums[k] = sin_sums[k] = 0.0f;
  const auto add = [&](int n, const float* sum, const float* difference) {
    const Twiddle t = twiddles(n);
    for (int k = 0; k < K; ++k) {
      cos_sums[k] += sum[k] * t.cosine;
      sin_sums[k] += difference[k] * t.sine;
    }
  };
  float first[K], second[K], sum[K], difference[K];
  values(0, first);
  add(0, first, first);
  for (int n = 1; n < size - n; ++n) {
    values(n, first);
    values(size - n, second);
    for (int k = 0; k < K; ++k) {
      sum[k] = first[k] + second[k];
      difference[k] = first[k] - second[k];
    }
    add(n, sum, difference);
  }
  if (size % 2 == 0 && size > 0) {
    values(size / 2, first);
    add(size / 2, first, first);
  }
}

// The sums for +k and −k of one channel's complex values from their folded cosine and sine sums:
// (C − S′) + i(C′ + S) and (C + S′) + i(C′ − S), where C, C′ are the cosine sums and S, S′ the sine sums of
// the real and the imaginary parts.
struct ComplexPair {
  float plus[2];
  float minus[2];
};

QUORVA_KERNEL_BODY ComplexPair combine_folded(float cos_re, float cos_im, float sin_re, float sin_im) {
  return {{cos_re - sin_im, cos_im + sin_re}, {cos_re + sin_im, cos_im - sin_re}};
}

// Writes one cell of six floats `stride` apart: the sums for +k or −k of the three channels, conjugated or
// not.
QUORVA_KERNEL_BODY void store_cell(float* cell, int stride, const float cos_sums[6], const float sin_sums[6],
                                   bool minus, bool conjugate) {
  for (int ch = 0; ch < 3; ++ch) {
    const ComplexPair pair =
        combine_folded(cos_sums[2 * ch], cos_sums[2 * ch + 1], sin_sums[2 * ch], sin_sums[2 * ch + 1]);
    const float* value = minus ? pair.minus : pair.plus;
    cell[2 * ch * stride] = value[0];
    cell[(2 * ch + 1) * stride] = conjugate ? -value[1] : value[1];
  }
}

// The scratch planes hold float k of entry e of window i at (e · 6 + k) · windows + i: neighbouring windows
// side by side, so that the passes read and write them a vector at a time.
QUORVA_KERNEL_BODY int scratch_index(int entry, int k, int i, int windows) {
  return (entry * 6 + k) * windows + i;
}

// Frequency (v, j) of a window's W × W spectrum and its partners (−v, j), (−v, −j) = conj (v, j) and
// (v, −j) = conj (−v, j), from the folded sums over the window's rows.
QUORVA_KERNEL_BODY void store_forward_frequencies(float* spectrum, int W, int v, int j,
                                                  const float cos_sums[6], const float sin_sums[6]) {
  const int vn = negative_frequency(v, W);
  const int jn = negative_frequency(j, W);
  store_cell(spectrum + (v * W + j) * 6, 1, cos_sums, sin_sums, false, false);
  if (vn != v) store_cell(spectrum + (vn * W + j) * 6, 1, cos_sums, sin_sums, true, false);
  if (jn != j) {
    store_cell(spectrum + (vn * W + jn) * 6, 1, cos_sums, sin_sums, false, true);
    if (vn != v) store_cell(spectrum + (v * W + jn) * 6, 1, cos_sums, sin_sums, true, true);
  }
}

// H(q, s) and H(−q, s) of window i in the scratch plane (w rows of w/2 + 1 columns per window).
QUORVA_KERNEL_BODY void store_inverse_columns(float* columns, int w, int i, int windows, int q, int s,
                                              const float cos_sums[6], const float sin_sums[6]) {
  const int n = w / 2 + 1;
  const int qn = negative_frequency(q, w);
  store_cell(columns + scratch_index(q * n + s, 0, i, windows), windows, cos_sums, sin_sums, false, false);
  if (qn != q)
    store_cell(columns + scratch_index(qn * n + s, 0, i, windows), windows, cos_sums, sin_sums, true, false);
}

// Band pixels (q, p) and (q, −p) of a window's w × w band image, three channels each; at p = 0 they are
// the same pixel, which takes the first.
QUORVA_KERNEL_BODY void put_band_pixels(float* band, int w, int q, int p, const float plus_values[3],
                                        const float minus_values[3]) {
  float* plus = band + (q * w + p) * 6;
  float* minus = band + (q * w + negative_frequency(p, w)) * 6;
  for (int ch = 0; ch < 3; ++ch) {
    plus[2 * ch] = plus_values[ch];
    if (minus != plus) minus[2 * ch] = minus_values[ch];
  }
}

// Band pixels (q, p) = R − I and (q, −p) = R + I, scaled and clamped, from the sums R of the real parts times
// the cosines and I of the imaginary parts times the sines.
QUORVA_KERNEL_BODY void store_band_pixels(float* band, int w, int orig_windowsize, int q, int p,
                                          const float real[3], const float imaginary[3]) {
  float plus[3], minus[3];
  for (int ch = 0; ch < 3; ++ch) {
    plus[ch] = clamp_band_value(real[ch] - imaginary[ch], orig_windowsize);
    minus[ch] = clamp_band_value(real[ch] + imaginary[ch], orig_windowsize);
  }
  put_band_pixels(band, w, q, p, plus, minus);
}

struct SeparableForwardRowsArgs {
  int threads;
  float* cuda_rgb;  // the float colour image
  float* cuda_rows;  // scratch: W · (half + 1) · 6 floats per window, at scratch_index(r · (half + 1) + j, …)
  int rgb_start;
  int windowsize;
  int half;  // m: the highest column frequency the used levels keep, at most (W − 1)/2
  int xthreads;
  int ythreads;
  int xsamples;
  int ysamples;
  // The forward twiddles along an axis of the window, k · size + n, from the workspace's plan; the element
  // form computes its own.
  const Twiddle* twiddles = nullptr;
};

QUORVA_KERNEL_BODY bool separable_window_exists(int i, int windowsize, int xthreads, int ythreads) {
  return windowsize > 0 && xthreads > 0 && i >= 0 && i / xthreads < ythreads;
}

// The forward twiddle of column frequency j at column c, or row frequency v at row r.
QUORVA_KERNEL_BODY Twiddle forward_axis_twiddle(int k, int n, int W) {
  return axis_twiddle(k, n, W, -kReferenceTwoPi);
}

// Row r's coefficients of window i, twiddles from `twiddles(j, c)`: computed on the spot by the element form,
// looked up by the host's form. Both give the same floats.
template <class Twiddles>
QUORVA_KERNEL_BODY void forward_rows_window(int i, const SeparableForwardRowsArgs& a,
                                            const Twiddles& twiddles) {
  const int W = a.windowsize;
  const int n = a.half + 1;
  const WindowOrigin o = window_origin(i, a.rgb_start, W, a.xthreads);
  for (int r = 0; r < W; ++r) {
    const auto pixel = [&](int c, float out[3]) {
      for (int ch = 0; ch < 3; ++ch)
        out[ch] = sample_or_zero(a.cuda_rgb, o.left + c, o.top + r, ch, a.xsamples, a.ysamples);
    };
    for (int j = 0; j < n; ++j) {
      float re[3], im[3];
      folded_axis_sums<3>(
          W, pixel, [&](int c) { return twiddles(j, c); }, re, im);
      const int windows = a.xthreads * a.ythreads;
      for (int ch = 0; ch < 3; ++ch) {
        a.cuda_rows[scratch_index(r * n + j, 2 * ch, i, windows)] = re[ch];
        a.cuda_rows[scratch_index(r * n + j, 2 * ch + 1, i, windows)] = im[ch];
      }
    }
  }
}

QUORVA_KERNEL_BODY void separable_forward_rows(int block, int thread, const SeparableForwardRowsArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (!separable_window_exists(i, a.windowsize, a.xthreads, a.ythreads)) return;
  forward_rows_window(i, a, [&](int j, int c) { return forward_axis_twiddle(j, c, a.windowsize); });
}

struct SeparableForwardColumnsArgs {
  int threads;
  float* cuda_rows;    // the scratch plane of separable_forward_rows
  float* cuda_rgbpyr;  // the window spectra
  int windowsize;
  int half;
  int xthreads;
  int ythreads;
  // The forward twiddles along an axis of the window, k · size + n, from the workspace's plan; the element
  // form computes its own.
  const Twiddle* twiddles = nullptr;
};

// Every used frequency (v, ±j) of window i from its rows' coefficients, twiddles from `twiddles(v, r)`.
template <class Twiddles>
QUORVA_KERNEL_BODY void forward_columns_window(int i, const SeparableForwardColumnsArgs& a,
                                               const Twiddles& twiddles) {
  const int W = a.windowsize;
  const int n = a.half + 1;
  for (int j = 0; j < n; ++j) {
    const auto row = [&](int r, float out[6]) {
      for (int k = 0; k < 6; ++k)
        out[k] = a.cuda_rows[scratch_index(r * n + j, k, i, a.xthreads * a.ythreads)];
    };
    for (int v = 0; v < n; ++v) {
      float cos_sums[6], sin_sums[6];
      folded_axis_sums<6>(
          W, row, [&](int r) { return twiddles(v, r); }, cos_sums, sin_sums);
      store_forward_frequencies(a.cuda_rgbpyr + i * W * W * 6, W, v, j, cos_sums, sin_sums);
    }
  }
}

QUORVA_KERNEL_BODY void separable_forward_columns(int block, int thread,
                                                  const SeparableForwardColumnsArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (!separable_window_exists(i, a.windowsize, a.xthreads, a.ythreads)) return;
  forward_columns_window(i, a, [&](int v, int r) { return forward_axis_twiddle(v, r, a.windowsize); });
}

struct SeparableInverseColumnsArgs {
  int threads;
  float* cuda_rgbpyr;  // the level's spectra
  float*
      cuda_columns;  // scratch: w · (w/2 + 1) · 6 floats per window, at scratch_index(q · (w/2 + 1) + s, …)
  int windowsize;  // w
  int xthreads;
  int ythreads;
  // The inverse twiddles along an axis of the window, k · size + n, from the workspace's plan; the element
  // form computes its own.
  const Twiddle* twiddles = nullptr;
  // With a filter, cuda_rgbpyr is the windows' full spectra (orig_windowsize² cells each), and each cell of
  // the level is read from it weighted by the level's filter, as filter_fourier_pyr_levels would have
  // written it: the filter folded into the transform, and the level spectra never stored.
  const float* filter = nullptr;
  int orig_windowsize = 0;
};

// Where cell (row t, column s) of a window's level spectrum is read: its first float counted from the start
// of the window's spectrum in cuda_rgbpyr, and the level filter's weight there (1 without a filter, when the
// cell is read as it is). The same for every window.
struct LevelCellPlace {
  int offset;
  float weight;
};

QUORVA_KERNEL_BODY LevelCellPlace level_cell_place(const SeparableInverseColumnsArgs& a, int t, int s) {
  const int w = a.windowsize;
  if (a.filter == nullptr) return {cell_offset(0, w, t, s), 1.0f};
  const int W = a.orig_windowsize;
  const int h = crop_half_width(w);
  const int B = t < h ? t : t + (W - w);
  const int A = s < h ? s : s + (W - w);
  return {cell_offset(0, W, B, A), a.filter[B * W + A]};
}

// The floats of one window's spectrum in cuda_rgbpyr.
QUORVA_KERNEL_BODY int level_window_floats(const SeparableInverseColumnsArgs& a) {
  const int side = a.filter == nullptr ? a.windowsize : a.orig_windowsize;
  return side * side * 6;
}

// Cell `place` of window i's level spectrum, six floats.
QUORVA_KERNEL_BODY void level_cell_at(const SeparableInverseColumnsArgs& a, int i, LevelCellPlace place,
                                      float out[6]) {
  const float* cell = a.cuda_rgbpyr + i * level_window_floats(a) + place.offset;
  if (a.filter == nullptr) {
    for (int k = 0; k < 6; ++k) out[k] = cell[k];
  } else {
    for (int k = 0; k < 6; ++k) out[k] = cell[k] * place.weight;
  }
}

// Cell (row t, column s) of window i's level spectrum, six floats.
QUORVA_KERNEL_BODY void level_cell(const SeparableInverseColumnsArgs& a, int i, int t, int s, float out[6]) {
  level_cell_at(a, i, level_cell_place(a, t, s), out);
}

// The inverse twiddle of frequency k at position n along an axis of w.
QUORVA_KERNEL_BODY Twiddle inverse_axis_twiddle(int k, int n, int w) {
  return axis_twiddle(k, n, w, kReferenceTwoPi);
}

// H(±q, s) = Σ_t F(t, s)·e^(+2πi′qt/w) of window i for s = 0 … w/2, twiddles from `twiddles(q, t)`.
template <class Twiddles>
QUORVA_KERNEL_BODY void inverse_columns_window(int i, const SeparableInverseColumnsArgs& a,
                                               const Twiddles& twiddles) {
  const int w = a.windowsize;
  const int n = w / 2 + 1;
  for (int s = 0; s < n; ++s) {
    const auto frequency = [&](int t, float out[6]) { level_cell(a, i, t, s, out); };
    for (int q = 0; q < n; ++q) {
      float cos_sums[6], sin_sums[6];
      folded_axis_sums<6>(
          w, frequency, [&](int t) { return twiddles(q, t); }, cos_sums, sin_sums);
      store_inverse_columns(a.cuda_columns, w, i, a.xthreads * a.ythreads, q, s, cos_sums, sin_sums);
    }
  }
}

QUORVA_KERNEL_BODY void separable_inverse_columns(int block, int thread,
                                                  const SeparableInverseColumnsArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (!separable_window_exists(i, a.windowsize, a.xthreads, a.ythreads)) return;
  inverse_columns_window(i, a, [&](int q, int t) { return inverse_axis_twiddle(q, t, a.windowsize); });
}

struct SeparableInverseRowsArgs {
  int threads;
  int orig_windowsize;  // W: the band values are scaled by 1/W²
  float* cuda_rgb;      // the level's band images
  float* cuda_columns;  // the scratch plane of separable_inverse_columns
  int windowsize;       // w
  int xthreads;
  int ythreads;
  // The inverse twiddles along an axis of the window, k · size + n, from the workspace's plan; the element
  // form computes its own.
  const Twiddle* twiddles = nullptr;
};

// Column s stands for itself and, unless it is its own negative, for −s too.
QUORVA_KERNEL_BODY float column_weight(int s, int w) { return negative_frequency(s, w) == s ? 1.0f : 2.0f; }

// Band pixels (q, ±p) of window i: the real part of Σ_s H(q, s)·e^(+2πi′ps/w) over every column frequency s,
// the negative ones as conjugates; twiddles from `twiddles(p, s)`.
template <class Twiddles>
QUORVA_KERNEL_BODY void inverse_rows_window(int i, const SeparableInverseRowsArgs& a,
                                            const Twiddles& twiddles) {
  const int w = a.windowsize;
  const int n = w / 2 + 1;
  for (int q = 0; q < w; ++q) {
    const int windows = a.xthreads * a.ythreads;
    for (int p = 0; p < n; ++p) {
      float real[3] = {0, 0, 0}, imaginary[3] = {0, 0, 0};
      for (int s = 0; s < n; ++s) {
        const Twiddle t = twiddles(p, s);
        const float weight = column_weight(s, w);
        for (int ch = 0; ch < 3; ++ch) {
          real[ch] += (a.cuda_columns[scratch_index(q * n + s, 2 * ch, i, windows)] * weight) * t.cosine;
          imaginary[ch] +=
              (a.cuda_columns[scratch_index(q * n + s, 2 * ch + 1, i, windows)] * weight) * t.sine;
        }
      }
      store_band_pixels(a.cuda_rgb + i * w * w * 6, w, a.orig_windowsize, q, p, real, imaginary);
    }
  }
}

QUORVA_KERNEL_BODY void separable_inverse_rows(int block, int thread, const SeparableInverseRowsArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (!separable_window_exists(i, a.windowsize, a.xthreads, a.ythreads)) return;
  inverse_rows_window(i, a, [&](int p, int s) { return inverse_axis_twiddle(p, s, a.windowsize); });
}

}  // namespace quorva::kernels
