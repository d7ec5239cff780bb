#include "host_forms/separable_fourier_forms.h"

#include <algorithm>
#include <vector>

#include "device/host_launch_loop.h"
#include "host_forms/twiddle_tables.h"
#include "host_forms/vector_lanes.h"
#include "kernels/separable_fourier_kernels.h"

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
int fold_operands(const float* raw, int size, float* operands) {
  const auto value = [&](int n, int k, int lane) { return raw[(n * K + k) * kLanes + lane]; };
  const auto term = [&](int e, int k, int lane) -> float* {
    return operands + ((e * 2 * K) + k) * kLanes + lane;
  };
  int e = 0;
  const auto unpaired = [&](int n) {
    for (int k = 0; k < K; ++k) {
      for (int lane = 0; lane < kLanes; ++lane) *term(e, k, lane) = *term(e, K + k, lane) = value(n, k, lane);
    }
    ++e;
  };
  unpaired(0);
  for (int n = 1; n < size - n; ++n) {
    for (int k = 0; k < K; ++k) {
      for (int lane = 0; lane < kLanes; ++lane) {
        *term(e, k, lane) = value(n, k, lane) + value(size - n, k, lane);
        *term(e, K + k, lane) = value(n, k, lane) - value(size - n, k, lane);
      }
    }
    ++e;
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

// The windows a launch covers, when its element index is block · block_size + thread.
int launch_windows(int blocks, int block_size, int xthreads, int ythreads) {
  const long long covered = static_cast<long long>(blocks) * block_size;
  return static_cast<int>(std::min<long long>(covered, static_cast<long long>(xthreads) * ythreads));
}

// Calls body(first window, windows, scratch) for every group of kLanes windows, spread over the cores; each
// thread has its own scratch of `scratch_floats`.
template <class Body>
void each_window_group(int windows, std::size_t scratch_floats, const Body& body) {
  const int groups = (windows + kLanes - 1) / kLanes;
#pragma omp parallel
  {
    std::vector<float> scratch(scratch_floats);
#pragma omp for schedule(dynamic, 1)
    for (int group = 0; group < groups; ++group) body(group * kLanes, windows, scratch.data());
  }
}

}  // namespace

void run_separable_forward_rows(int blocks, int block_size, const void* args) {
  using Args = kernels::SeparableForwardRowsArgs;
  const Args& a = *static_cast<const Args*>(args);
  if (a.threads != block_size) {
    device::run_each_index_on_host<Args, kernels::separable_forward_rows>(blocks, block_size, args);
    return;
  }
  const int W = a.windowsize;
  const int n = a.half + 1;
  const int windows = launch_windows(blocks, block_size, a.xthreads, a.ythreads);
  if (W <= 0 || windows <= 0) return;
  const TwiddleTable table = axis_twiddle_table(W, -kernels::kTwoPi);
  const std::size_t raw_floats = static_cast<std::size_t>(W) * 3 * kLanes;
  each_window_group(windows, 3 * raw_floats, [&](int first, int windows, float* scratch) {
    float* raw = scratch;
    float* operands = scratch + raw_floats;
    for (int r = 0; r < W; ++r) {
      for (int lane = 0; lane < kLanes; ++lane) {
        const int i = std::min(first + lane, windows - 1);
        const kernels::WindowOrigin o = kernels::window_origin(i, a.rgb_start, W, a.xthreads);
        for (int c = 0; c < W; ++c) {
          for (int ch = 0; ch < 3; ++ch) {
            raw[(c * 3 + ch) * kLanes + lane] =
                kernels::sample_or_zero(a.cuda_rgb, o.left + c, o.top + r, ch, a.xsamples, a.ysamples);
          }
        }
      }
      const int terms = fold_operands<3>(raw, W, operands);
      each_frequency<3>(operands, terms, table->data(), W, n, [&](int j, const float* re, const float* im) {
        for (int lane = 0; lane < kLanes && first + lane < windows; ++lane) {
          float* out = a.cuda_rows + (((first + lane) * W + r) * n + j) * 6;
          for (int ch = 0; ch < 3; ++ch) {
            out[2 * ch] = re[ch * kLanes + lane];
            out[2 * ch + 1] = im[ch * kLanes + lane];
          }
        }
      });
    }
  });
}

void run_separable_forward_columns(int blocks, int block_size, const void* args) {
  using Args = kernels::SeparableForwardColumnsArgs;
  const Args& a = *static_cast<const Args*>(args);
  if (a.threads != block_size) {
    device::run_each_index_on_host<Args, kernels::separable_forward_columns>(blocks, block_size, args);
    return;
  }
  const int W = a.windowsize;
  const int n = a.half + 1;
  const int windows = launch_windows(blocks, block_size, a.xthreads, a.ythreads);
  if (W <= 0 || windows <= 0) return;
  const TwiddleTable table = axis_twiddle_table(W, -kernels::kTwoPi);
  const std::size_t raw_floats = static_cast<std::size_t>(W) * 6 * kLanes;
  each_window_group(windows, 3 * raw_floats, [&](int first, int windows, float* scratch) {
    float* raw = scratch;
    float* operands = scratch + raw_floats;
    for (int j = 0; j < n; ++j) {
      for (int lane = 0; lane < kLanes; ++lane) {
        const int i = std::min(first + lane, windows - 1);
        for (int r = 0; r < W; ++r) {
          const float* cell = a.cuda_rows + ((i * W + r) * n + j) * 6;
          for (int k = 0; k < 6; ++k) raw[(r * 6 + k) * kLanes + lane] = cell[k];
        }
      }
      const int terms = fold_operands<6>(raw, W, operands);
      each_frequency<6>(operands, terms, table->data(), W, n, [&](int v, const float* cs, const float* sn) {
        for (int lane = 0; lane < kLanes && first + lane < windows; ++lane) {
          float cos_sums[6], sin_sums[6];
          lane_values<6>(cs, lane, cos_sums);
          lane_values<6>(sn, lane, sin_sums);
          kernels::store_forward_frequencies(a.cuda_rgbpyr + (first + lane) * W * W * 6, W, v, j, cos_sums,
                                             sin_sums);
        }
      });
    }
  });
}

void run_separable_inverse_columns(int blocks, int block_size, const void* args) {
  using Args = kernels::SeparableInverseColumnsArgs;
  const Args& a = *static_cast<const Args*>(args);
  if (a.threads != block_size) {
    device::run_each_index_on_host<Args, kernels::separable_inverse_columns>(blocks, block_size, args);
    return;
  }
  const int w = a.windowsize;
  const int n = w / 2 + 1;
  const int windows = launch_windows(blocks, block_size, a.xthreads, a.ythreads);
  if (w <= 0 || windows <= 0) return;
  const TwiddleTable table = axis_twiddle_table(w, kernels::kTwoPi);
  const std::size_t raw_floats = static_cast<std::size_t>(w) * 6 * kLanes;
  each_window_group(windows, 3 * raw_floats, [&](int first, int windows, float* scratch) {
    float* raw = scratch;
    float* operands = scratch + raw_floats;
    for (int s = 0; s < n; ++s) {
      for (int lane = 0; lane < kLanes; ++lane) {
        const int i = std::min(first + lane, windows - 1);
        for (int t = 0; t < w; ++t) {
          const float* cell = a.cuda_rgbpyr + ((i * w + t) * w + s) * 6;
          for (int k = 0; k < 6; ++k) raw[(t * 6 + k) * kLanes + lane] = cell[k];
        }
      }
      const int terms = fold_operands<6>(raw, w, operands);
      each_frequency<6>(operands, terms, table->data(), w, n, [&](int q, const float* cs, const float* sn) {
        for (int lane = 0; lane < kLanes && first + lane < windows; ++lane) {
          float cos_sums[6], sin_sums[6];
          lane_values<6>(cs, lane, cos_sums);
          lane_values<6>(sn, lane, sin_sums);
          kernels::store_inverse_columns(a.cuda_columns + (first + lane) * w * n * 6, w, q, s, cos_sums,
                                         sin_sums);
        }
      });
    }
  });
}

void run_separable_inverse_rows(int blocks, int block_size, const void* args) {
  using Args = kernels::SeparableInverseRowsArgs;
  const Args& a = *static_cast<const Args*>(args);
  if (a.threads != block_size) {
    device::run_each_index_on_host<Args, kernels::separable_inverse_rows>(blocks, block_size, args);
    return;
  }
  const int w = a.windowsize;
  const int n = w / 2 + 1;
  const int windows = launch_windows(blocks, block_size, a.xthreads, a.ythreads);
  if (w <= 0 || windows <= 0) return;
  const TwiddleTable table = axis_twiddle_table(w, kernels::kTwoPi);
  each_window_group(
      windows, static_cast<std::size_t>(n) * 6 * kLanes, [&](int first, int windows, float* operands) {
        for (int q = 0; q < w; ++q) {
          // Term s: the weighted real parts (cosine operands), then the weighted imaginary parts (sine
          // operands).
          for (int lane = 0; lane < kLanes; ++lane) {
            const int i = std::min(first + lane, windows - 1);
            const float* row = a.cuda_columns + (i * w + q) * n * 6;
            for (int s = 0; s < n; ++s) {
              const float weight = kernels::column_weight(s, w);
              for (int ch = 0; ch < 3; ++ch) {
                operands[(s * 6 + ch) * kLanes + lane] = row[s * 6 + 2 * ch] * weight;
                operands[(s * 6 + 3 + ch) * kLanes + lane] = row[s * 6 + 2 * ch + 1] * weight;
              }
            }
          }
          each_frequency<3>(operands, n, table->data(), w, n, [&](int p, const float* re, const float* im) {
            for (int lane = 0; lane < kLanes && first + lane < windows; ++lane) {
              float real[3], imaginary[3];
              lane_values<3>(re, lane, real);
              lane_values<3>(im, lane, imaginary);
              kernels::store_band_pixels(a.cuda_rgb + (first + lane) * w * w * 6, w, a.orig_windowsize, q, p,
                                         real, imaginary);
            }
          });
        }
      });
}

}  // namespace quorva::host_forms
