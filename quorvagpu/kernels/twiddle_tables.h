// The transforms' twiddles as tables, made once on the host by the workspace's plan and read by every
// backend's forms of the transforms: a twiddle depends on the frequency and the position in the window, never
// on the window, the image or the sampling offset. Each entry is made by the same function that the element
// forms call, so a table gives their floats exactly.
#pragma once

#include <cstddef>

#include "kernels/separable_fourier_kernels.h"

namespace quorva::kernels {

// Forward twiddles of windows of W for frequency (u, v): W² entries, c · W + r.
inline void fill_forward_twiddles(int W, int u, int v, Twiddle* out) {
  ForwardTransformArgs a{};
  a.u = u;
  a.v = v;
  a.windowsize = W;
  for (int c = 0; c < W; ++c) {
    for (int r = 0; r < W; ++r) out[c * W + r] = forward_twiddle(a, c, r);
  }
}

// Inverse twiddles of band windows of w: w⁴ entries, ((p · w + q) · w + s) · w + t.
inline void fill_inverse_twiddles(int w, Twiddle* out) {
  for (int p = 0; p < w; ++p) {
    for (int q = 0; q < w; ++q) {
      for (int s = 0; s < w; ++s) {
        for (int t = 0; t < w; ++t) out[((p * w + q) * w + s) * w + t] = inverse_twiddle(w, p, q, s, t);
      }
    }
  }
}

// Twiddles along one axis of `size` with the sign of `signed_two_pi`: size² entries, k · size + n for
// frequency k at position n.
inline void fill_axis_twiddles(int size, double signed_two_pi, Twiddle* out) {
  for (int k = 0; k < size; ++k) {
    for (int n = 0; n < size; ++n) out[k * size + n] = axis_twiddle(k, n, size, signed_two_pi);
  }
}

inline std::size_t inverse_twiddle_count(int w) {
  const std::size_t n = static_cast<std::size_t>(w);
  return n * n * n * n;
}

}  // namespace quorva::kernels
