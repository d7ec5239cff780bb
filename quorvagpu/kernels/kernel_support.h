// What every kernel body needs: the marker that compiles it for both the host and a CUDA device.
#pragma once

#if defined(__CUDACC__)
#define QUORVA_KERNEL_BODY __host__ __device__ inline
#else
#define QUORVA_KERNEL_BODY inline
#endif

namespace quorva::kernels {

// Cell (row, column) of window i of a plane of W × W cells per window, windows one after the other: the
// layout of every spectrum and band image.
QUORVA_KERNEL_BODY int cell_index(int i, int W, int row, int column) { return (i * W + row) * W + column; }

// The first float of that cell, each cell six floats (red, green, blue: real and imaginary, or value and a
// free slot).
QUORVA_KERNEL_BODY int cell_offset(int i, int W, int row, int column) {
  return cell_index(i, W, row, column) * 6;
}

// The element index of a launch thread: the kernel's `threads` argument times the block, plus the thread.
QUORVA_KERNEL_BODY int element_index(int threads, int block, int thread) { return threads * block + thread; }

}  // namespace quorva::kernels
