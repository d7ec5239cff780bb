// Host forms of the screening mode's separable transforms: sixteen windows side by side in the lanes of a
// vector, each lane summing in the element form's order (the folded pairs, then frequency after frequency),
// with the twiddles from the workspace's plan. Every window gets exactly the element form's floats.
#include <algorithm>
#include <cstring>

#include "host_forms/form_registration.h"
#include "host_forms/launch_twiddles.h"
#include "host_forms/vector_lanes.h"
#include "kernels/separable_fourier_kernels.h"
#include "kernels/twiddle_tables.h"

namespace quorva::host_forms {
namespace {

using kernels::Twiddle;

// Σ_e cos_operand(e)·C_f(e) and Σ_e sin_operand(e)·S_f(e), term e after term e, for F frequencies and K
// values in kLanes lanes. Per term, `operands` holds K cosine operands, then K sine operands, kLanes floats
// each; term e takes twiddle e of its frequency's row. Out: [f][k][lane].
template <int K, int F>
QUORVA_LANE_CLONES void twiddle_sums(const float* operands, int terms, const Twiddle* const* twiddles,
                                     float* cos_out, float* sin_out) {
  Lanes c[F][K] = {};
  Lanes s[F][K] = {};
  for (int e = 0; e < terms; ++e) {
    const float* term = operands + e * 2 * K * kLanes;
    Lanes co[K];
    Lanes so[K];
    for (int k = 0; k < K; ++k) {
      co[k] = load_lanes(term + k * kLanes);
      so[k] = load_lanes(term + (K + k) * kLanes);
    }
    for (int f = 0; f < F; ++f) {
      const float C = twiddles[f][e].cosine;
      const float S = twiddles[f][e].sine;
      for (int k = 0; k < K; ++k) {
        c[f][k] += co[k] * C;
        s[f][k] += so[k] * S;
      }
    }
  }
  for (int f = 0; f < F; ++f) {
    for (int k = 0; k < K; ++k) {
      store_lanes(cos_out + (f * K + k) * kLanes, c[f][k]);
      store_lanes(sin_out + (f * K + k) * kLanes, s[f][k]);
    }
  }
}

// The operands of the folded sums over positions 0 … size − 1, as folded_axis_sums forms them, from `raw`
// ([n][k][lane]): position 0, then the sum and the difference of n and size − n, then the middle position.
// Returns the number of terms.
template <int K>
QUORVA_LANE_CLONES int fold_operands(const float* raw, int size, float* operands) {
  int e = 0;
  const auto unpaired = [&](int n) {
    for (int k = 0; k < K; ++k) {
      const Lanes v = load_lanes(raw + (n * K + k) * kLanes);
      store_lanes(operands + (e * 2 * K + k) * kLanes, v);
      store_lanes(operands + (e * 2 * K + K + k) * kLanes, v);
    }
    ++e;
  };
  unpaired(0);
  for (int n = 1; n < size - n; ++n, ++e) {
    for (int k = 0; k < K; ++k) {
      const Lanes first = load_lanes(raw + (n * K + k) * kLanes);
      const Lanes second = load_lanes(raw + ((size - n) * K + k) * kLanes);
      store_lanes(operands + (e * 2 * K + k) * kLanes, first + second);
      store_lanes(operands + (e * 2 * K + K + k) * kLanes, first - second);
    }
  }
  if (size % 2 == 0) unpaired(size / 2);
  return e;
}

// Frequencies summed together in one pass over the operands: each loaded vector serves several sums.
constexpr int kPerPass = 2;

// Runs `sums(first, count, twiddle rows, cos_out, sin_out)` for frequencies 0 … frequencies − 1 of `table`
// (rows of `size` twiddles), kPerPass at a time; then hands each frequency's sums to `store(k, cos, sin)`
// with kLanes floats per value.
template <int K, class Store>
void each_frequency(const float* operands, int terms, const Twiddle* table, int size, int frequencies,
                    const Store& store) {
  float cos_out[kPerPass * K * kLanes];
  float sin_out[kPerPass * K * kLanes];
  const Twiddle* rows[kPerPass];
  int k = 0;
  for (; k + kPerPass <= frequencies; k += kPerPass) {
    for (int f = 0; f < kPerPass; ++f) rows[f] = table + static_cast<std::size_t>(k + f) * size;
    twiddle_sums<K, kPerPass>(operands, terms, rows, cos_out, sin_out);
    for (int f = 0; f < kPerPass; ++f) store(k + f, cos_out + f * K * kLanes, sin_out + f * K * kLanes);
  }
  for (; k < frequencies; ++k) {
    rows[0] = table + static_cast<std::size_t>(k) * size;
    twiddle_sums<K, 1>(operands, terms, rows, cos_out, sin_out);
    store(k, cos_out, sin_out);
  }
}

// One lane's K values out of [k][lane].
template <int K>
void lane_values(const float* sums, int lane, float out[K]) {
  for (int k = 0; k < K; ++k) out[k] = sums[k * kLanes + lane];
}

// What the four forms share: kLanes windows a chunk, the twiddles along an axis of `size` with the sign of
// `signed_two_pi`, and `floats` of scratch for each thread.
template <class Args>
struct SeparableForm {
  SeparableForm(const Args& args, int size, double signed_two_pi, std::size_t floats)
      : a(args),
        size(size),
        floats(floats),
        twiddles(a.twiddles, size > 0 ? static_cast<std::size_t>(size) * size : 0,
                 [&](Twiddle* out) { kernels::fill_axis_twiddles(size, signed_two_pi, out); }) {}
  int piece() const { return kLanes; }
  long long elements() const {
    return size > 0 ? static_cast<long long>(a.xthreads) * std::max(a.ythreads, 0) : -1;
  }
  std::size_t scratch_bytes() const { return device::scratch_bytes_for<float>(floats); }
  int plane() const { return a.xthreads * a.ythreads; }
  const Args& a;
  int size;
  std::size_t floats;
  LaunchTwiddles twiddles;
};

// Windows first … first + kLanes − 1 of one float of a scratch plane, which lie side by side; lanes of
// windows beyond `windows` read 0 and are not written. A whole vector is a copy of fixed size, which the
// compiler makes a move or two rather than a loop or a call.
void load_scratch(const float* plane, int first, int windows, float* lanes) {
  if (windows - first >= kLanes) {
    std::memcpy(lanes, plane + first, kLanes * sizeof(float));
    return;
  }
  for (int lane = 0; lane < kLanes; ++lane) lanes[lane] = first + lane < windows ? plane[first + lane] : 0.0f;
}

void store_scratch(const float* lanes, int first, int windows, float* plane) {
  if (windows - first >= kLanes) {
    std::memcpy(plane + first, lanes, kLanes * sizeof(float));
  } else {
    std::memcpy(plane + first, lanes, (windows - first) * sizeof(float));
  }
}

// Fills `raw` ([c][channel][lane]) with row r of windows first … first + kLanes − 1.
void gather_row(const kernels::SeparableForwardRowsArgs& a, const kernels::WindowOrigin* origins, int r,
                float* raw) {
  const int W = a.windowsize;
  for (int lane = 0; lane < kLanes; ++lane) {
    const kernels::WindowOrigin o = origins[lane];
    const int y = o.top + r;
    if (o.left + W <= a.xsamples && y < a.ysamples) {
      const float* row = a.cuda_rgb + (static_cast<std::size_t>(y) * a.xsamples + o.left) * 3;
      for (int n = 0; n < 3 * W; ++n) raw[n * kLanes + lane] = row[n];
      continue;
    }
    for (int c = 0; c < W; ++c) {
      for (int ch = 0; ch < 3; ++ch) {
        raw[(c * 3 + ch) * kLanes + lane] =
            kernels::sample_or_zero(a.cuda_rgb, o.left + c, y, ch, a.xsamples, a.ysamples);
      }
    }
  }
}

struct ForwardRowsForm : SeparableForm<kernels::SeparableForwardRowsArgs> {
  explicit ForwardRowsForm(const kernels::SeparableForwardRowsArgs& args)
      : SeparableForm(args, args.windowsize, -kReferenceTwoPi, 3 * raw_floats(args.windowsize)) {}
  static std::size_t raw_floats(int W) { return static_cast<std::size_t>(std::max(W, 0)) * 3 * kLanes; }
  void operator()(int first, int end, device::Scratch& scratch) const {
    const int W = a.windowsize;
    const int n = a.half + 1;
    float* raw = scratch.take<float>(floats);
    float* operands = raw + raw_floats(W);
    kernels::WindowOrigin origins[kLanes];
    for (int lane = 0; lane < kLanes; ++lane)
      origins[lane] = kernels::window_origin(std::min(first + lane, end - 1), a.rgb_start, W, a.xthreads);
    for (int r = 0; r < W; ++r) {
      gather_row(a, origins, r, raw);
      const int terms = fold_operands<3>(raw, W, operands);
      each_frequency<3>(operands, terms, twiddles.data(), W, n, [&](int j, const float* re, const float* im) {
        for (int ch = 0; ch < 3; ++ch) {
          store_scratch(re + ch * kLanes, first, end,
                        a.cuda_rows + kernels::scratch_index(r * n + j, 2 * ch, 0, plane()));
          store_scratch(im + ch * kLanes, first, end,
                        a.cuda_rows + kernels::scratch_index(r * n + j, 2 * ch + 1, 0, plane()));
        }
      });
    }
  }
};

struct ForwardColumnsForm : SeparableForm<kernels::SeparableForwardColumnsArgs> {
  explicit ForwardColumnsForm(const kernels::SeparableForwardColumnsArgs& args)
      : SeparableForm(args, args.windowsize, -kReferenceTwoPi, 3 * raw_floats(args.windowsize)) {}
  static std::size_t raw_floats(int W) { return static_cast<std::size_t>(std::max(W, 0)) * 6 * kLanes; }
  void operator()(int first, int end, device::Scratch& scratch) const {
    const int W = a.windowsize;
    const int n = a.half + 1;
    float* raw = scratch.take<float>(floats);
    float* operands = raw + raw_floats(W);
    for (int j = 0; j < n; ++j) {
      for (int r = 0; r < W; ++r) {
        for (int k = 0; k < 6; ++k) {
          load_scratch(a.cuda_rows + kernels::scratch_index(r * n + j, k, 0, plane()), first, end,
                       raw + (r * 6 + k) * kLanes);
        }
      }
      const int terms = fold_operands<6>(raw, W, operands);
      each_frequency<6>(operands, terms, twiddles.data(), W, n, [&](int v, const float* cs, const float* sn) {
        for (int lane = 0; lane < kLanes && first + lane < end; ++lane) {
          float cos_sums[6], sin_sums[6];
          lane_values<6>(cs, lane, cos_sums);
          lane_values<6>(sn, lane, sin_sums);
          kernels::store_forward_frequencies(a.cuda_rgbpyr + (first + lane) * W * W * 6, W, v, j, cos_sums,
                                             sin_sums);
        }
      });
    }
  }
};

struct InverseColumnsForm : SeparableForm<kernels::SeparableInverseColumnsArgs> {
  explicit InverseColumnsForm(const kernels::SeparableInverseColumnsArgs& args)
      : SeparableForm(args, args.windowsize, kReferenceTwoPi, 3 * raw_floats(args.windowsize)) {}
  static std::size_t raw_floats(int w) { return static_cast<std::size_t>(std::max(w, 0)) * 6 * kLanes; }
  void operator()(int first, int end, device::Scratch& scratch) const {
    const int w = a.windowsize;
    const int n = w / 2 + 1;
    float* raw = scratch.take<float>(floats);
    float* operands = raw + raw_floats(w);
    for (int s = 0; s < n; ++s) {
      for (int t = 0; t < w; ++t) {
        const kernels::LevelCellPlace place = kernels::level_cell_place(a, t, s);
        for (int lane = 0; lane < kLanes; ++lane) {
          float cell[6];
          kernels::level_cell_at(a, std::min(first + lane, end - 1), place, cell);
          for (int k = 0; k < 6; ++k) raw[(t * 6 + k) * kLanes + lane] = cell[k];
        }
      }
      const int terms = fold_operands<6>(raw, w, operands);
      each_frequency<6>(operands, terms, twiddles.data(), w, n, [&](int q, const float* cs, const float* sn) {
        // Rows ±q of every channel, as store_inverse_columns writes them, a plane at a time.
        const int qn = kernels::negative_frequency(q, w);
        float values[2][6][kLanes];
        for (int lane = 0; lane < kLanes; ++lane) {
          for (int ch = 0; ch < 3; ++ch) {
            const kernels::ComplexPair pair =
                kernels::combine_folded(cs[2 * ch * kLanes + lane], cs[(2 * ch + 1) * kLanes + lane],
                                        sn[2 * ch * kLanes + lane], sn[(2 * ch + 1) * kLanes + lane]);
            for (int part = 0; part < 2; ++part) {
              values[0][2 * ch + part][lane] = pair.plus[part];
              values[1][2 * ch + part][lane] = pair.minus[part];
            }
          }
        }
        for (int minus = 0; minus < (qn != q ? 2 : 1); ++minus) {
          for (int k = 0; k < 6; ++k) {
            store_scratch(values[minus][k], first, end,
                          a.cuda_columns + kernels::scratch_index((minus ? qn : q) * n + s, k, 0, plane()));
          }
        }
      });
    }
  }
};

// The band values R − I and R + I of three channels in kLanes lanes ([channel][lane]), scaled and clamped as
// store_band_pixels makes them, a vector at a time.
QUORVA_PIXEL_CLONES void band_values(const float* re, const float* im, int orig_windowsize, float* plus,
                                     float* minus) {
#pragma omp simd
  for (int j = 0; j < 3 * kLanes; ++j) {
    plus[j] = kernels::clamp_band_value(re[j] - im[j], orig_windowsize);
    minus[j] = kernels::clamp_band_value(re[j] + im[j], orig_windowsize);
  }
}

struct InverseRowsForm : SeparableForm<kernels::SeparableInverseRowsArgs> {
  explicit InverseRowsForm(const kernels::SeparableInverseRowsArgs& args)
      : SeparableForm(args, args.windowsize, kReferenceTwoPi,
                      static_cast<std::size_t>(std::max(args.windowsize / 2 + 1, 0)) * 6 * kLanes) {}
  void operator()(int first, int end, device::Scratch& scratch) const {
    const int w = a.windowsize;
    const int n = w / 2 + 1;
    float* operands = scratch.take<float>(floats);
    for (int q = 0; q < w; ++q) {
      // Term s: the weighted real parts (cosine operands), then the weighted imaginary parts (sine operands).
      for (int s = 0; s < n; ++s) {
        const float weight = kernels::column_weight(s, w);
        for (int ch = 0; ch < 3; ++ch) {
          float* re = operands + (s * 6 + ch) * kLanes;
          float* im = operands + (s * 6 + 3 + ch) * kLanes;
          load_scratch(a.cuda_columns + kernels::scratch_index(q * n + s, 2 * ch, 0, plane()), first, end,
                       re);
          load_scratch(a.cuda_columns + kernels::scratch_index(q * n + s, 2 * ch + 1, 0, plane()), first, end,
                       im);
          for (int lane = 0; lane < kLanes; ++lane) {
            re[lane] *= weight;
            im[lane] *= weight;
          }
        }
      }
      each_frequency<3>(operands, n, twiddles.data(), w, n, [&](int p, const float* re, const float* im) {
        float plus[3 * kLanes], minus[3 * kLanes];
        band_values(re, im, a.orig_windowsize, plus, minus);
        for (int lane = 0; lane < kLanes && first + lane < end; ++lane) {
          float plus_values[3], minus_values[3];
          lane_values<3>(plus, lane, plus_values);
          lane_values<3>(minus, lane, minus_values);
          kernels::put_band_pixels(a.cuda_rgb + (first + lane) * w * w * 6, w, q, p, plus_values,
                                   minus_values);
        }
      });
    }
  }
};

}  // namespace

QUORVA_HOST_FORM(SeparableForwardRows, ForwardRowsForm);
QUORVA_HOST_FORM(SeparableForwardColumns, ForwardColumnsForm);
QUORVA_HOST_FORM(SeparableInverseColumns, InverseColumnsForm);
QUORVA_HOST_FORM(SeparableInverseRows, InverseRowsForm);

}  // namespace quorva::host_forms
