// How the host backend runs a launch: every index of the grid once, spread over the cores with OpenMP. The
// element form of a kernel is such a loop around its body; a host form hands its chunk body to the same
// loop, which gives it the elements the launch covers and per-thread working memory. Every parallel region
// of the host backend's kernels is here, so results never depend on how a form is scheduled: chunks share
// nothing and each element is computed by one chunk.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace quorva::device {

// The body of an element-wise kernel: called once for every (block, thread) of a launch.
template <class Args>
using KernelBody = void (*)(int block, int thread, const Args& args);

// Calls body(block, thread) for every index of a launch grid exactly once, spread over the cores. The index
// is signed and 64-bit, so that no grid an int describes overflows it.
template <class Body>
void for_each_launch_index(int blocks, int block_size, const Body& body) {
  const std::int64_t total = static_cast<std::int64_t>(blocks) * block_size;
#pragma omp parallel for schedule(guided)
  for (std::int64_t n = 0; n < total; ++n)
    body(static_cast<int>(n / block_size), static_cast<int>(n % block_size));
}

// The host form of a launch of an element-wise kernel.
template <class Args, KernelBody<Args> Body>
void run_each_index_on_host(int blocks, int block_size, const void* args) {
  const Args& a = *static_cast<const Args*>(args);
  for_each_launch_index(blocks, block_size, [&a](int block, int thread) { Body(block, thread, a); });
}

// Elements [0, n) of a launch whose elements below `limit` do work: those its grid reaches, when its element
// index is block · block_size + thread.
inline int covered_elements(int blocks, int block_size, long long limit) {
  const std::int64_t covered = static_cast<std::int64_t>(std::max(blocks, 0)) * std::max(block_size, 0);
  return static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(covered, limit)));
}

// One thread's working memory: typed pieces taken one after the other from its slice.
class Scratch {
 public:
  explicit Scratch(unsigned char* bytes) : next_(bytes) {}
  // `count` values of T, aligned for T; the form asked for enough bytes to hold all it takes.
  template <class T>
  T* take(std::size_t count) {
    next_ += (alignof(T) - reinterpret_cast<std::uintptr_t>(next_) % alignof(T)) % alignof(T);
    T* const taken = reinterpret_cast<T*>(next_);
    next_ += count * sizeof(T);
    return taken;
  }

 private:
  unsigned char* next_;
};

// Bytes a form asks for to take `count` values of T from its scratch, alignment included.
template <class T>
constexpr std::size_t scratch_bytes_for(std::size_t count) {
  return count * sizeof(T) + alignof(T);
}

// Calls chunk(first, end, scratch) for [0, n) in pieces of `piece` consecutive elements, spread over the
// cores, each thread with `scratch_bytes` of its own. The scratch is taken before the parallel region: an
// allocation that fails inside one could not be reported, since an exception must not leave it. Throws
// std::bad_alloc when it cannot be had.
template <class Chunk>
void for_each_chunk(int n, int piece, std::size_t scratch_bytes, const Chunk& chunk) {
  if (n <= 0) return;
  piece = std::max(piece, 1);
  const int pieces = static_cast<int>((static_cast<std::int64_t>(n) + piece - 1) / piece);
  const int threads = std::max(1, std::min(omp_get_max_threads(), pieces));
  // Whole cache lines per thread, so that no two threads write one line.
  const std::size_t slice = (scratch_bytes + 63) / 64 * 64;
  const std::unique_ptr<unsigned char[]> memory(slice == 0 ? nullptr : new unsigned char[slice * threads]);
#pragma omp parallel num_threads(threads)
  {
    Scratch scratch(memory.get() + slice * static_cast<std::size_t>(omp_get_thread_num()));
#pragma omp for schedule(dynamic, 1)
    for (int p = 0; p < pieces; ++p) {
      Scratch mine = scratch;
      chunk(p * piece, std::min(n, (p + 1) * piece), mine);
    }
  }
}

}  // namespace quorva::device
