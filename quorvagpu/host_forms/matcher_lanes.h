// What the matcher's host forms share. They work on integers only (census signatures, costs, path sums), so
// every clone, vector width and thread count gives the element form's values exactly. Each loop over them is
// compiled for x86-64-v4 (AVX-512 with 16-bit lanes), x86-64-v3 (AVX2) and plain x86-64 and picked for the
// CPU at run time; the first two count bits with the popcnt instruction, plain x86-64 with a library call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

// Counting bits in vector lanes (AVX-512 VPOPCNTDQ) is no part of x86-64-v4, and GCC's clones cannot be
// picked by that feature alone: a loop of census distances has a form for it as well, chosen at run time.
#if defined(__clang__)
#define QUORVA_MATCHER_CLONES __attribute__((flatten))
#define QUORVA_COUNTING_LANES_FORM __attribute__((flatten))
#else
#define QUORVA_MATCHER_CLONES \
  __attribute__((flatten, target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#define QUORVA_COUNTING_LANES_FORM __attribute__((flatten, target("arch=x86-64-v4,avx512vpopcntdq")))
#endif

namespace quorva::host_forms {

// Whether this processor counts bits in vector lanes.
inline bool counting_lanes() {
#if defined(__clang__)
  return false;
#else
  // The form is compiled for x86-64-v4 as well: a processor with the one and not the other exists.
  static const bool supported =
      __builtin_cpu_supports("x86-64-v4") && __builtin_cpu_supports("avx512vpopcntdq");
  return supported;
#endif
}

// Runs `counting` (a QUORVA_COUNTING_LANES_FORM) where the processor counts bits in vector lanes and
// `clones` (QUORVA_MATCHER_CLONES of the same body) elsewhere.
template <class... Args, class... Given>
void by_bit_counting(void (*clones)(Args...), void (*counting)(Args...), Given&&... args) {
  (counting_lanes() ? counting : clones)(std::forward<Given>(args)...);
}

// Candidates k of [begin, end) are those of [0, count) whose column start + k lies inside a row of `width`;
// the ones before begin lie left of the row, the ones from end on right of it.
struct Candidates {
  int begin;
  int end;
};

inline Candidates candidates_inside(long long start, int count, int width) {
  const long long n = std::max(count, 0);
  const long long begin = std::clamp<long long>(-start, 0, n);
  return {static_cast<int>(begin), static_cast<int>(std::clamp<long long>(width - start, begin, n))};
}

// Disparities side by side in 16-bit lanes: a pixel's path values or sums, sixteen at a time or, for pixels
// of at least 32 disparities, 32 at a time, which takes half the instructions where vectors hold 512 bits
// (and as many as sixteen do elsewhere).
constexpr int kPathLanes = 16;
typedef std::uint16_t PathLanes __attribute__((vector_size(kPathLanes * sizeof(std::uint16_t))));
typedef std::uint16_t WidePathLanes __attribute__((vector_size(2 * kPathLanes * sizeof(std::uint16_t))));

template <class Lanes>
constexpr int lanes_in = sizeof(Lanes) / sizeof(std::uint16_t);

#pragma GCC diagnostic ignored "-Wpsabi"  // lanes cross no call that is not inlined, as in vector_lanes.h
template <class Lanes = PathLanes>
__attribute__((always_inline)) inline Lanes load_path(const std::uint16_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class Lanes>
__attribute__((always_inline)) inline void store_path(std::uint16_t* p, const Lanes& v) {
  std::memcpy(p, &v, sizeof v);
}
template <class Lanes>
__attribute__((always_inline)) inline Lanes least(const Lanes& a, const Lanes& b) {
  return a < b ? a : b;
}
// The least lane, in every lane.
__attribute__((always_inline)) inline PathLanes least_everywhere(PathLanes v) {
  v = least(v, __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
  v = least(v, __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11));
  v = least(v, __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
  return least(v, __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
}
__attribute__((always_inline)) inline WidePathLanes least_everywhere(const WidePathLanes& v) {
  const PathLanes half = least_everywhere(
      least(__builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
            __builtin_shufflevector(v, v, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31)));
  return __builtin_shufflevector(half, half, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3,
                                 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// Runs body(k) for the vectors of a pixel's D ≥ kLanes disparities, k … k + kLanes − 1: whole vectors from
// k = 0, then, when D is no multiple of kLanes, one ending at D − 1 that overlaps the one before it, so that
// no lane reads or writes past the pixel's values.
template <int kLanes = kPathLanes, class Body>
__attribute__((always_inline)) inline void each_vector(int D, Body&& body) {
  int k = 0;
  for (; k + kLanes <= D; k += kLanes) body(k);
  if (k < D) body(D - kLanes);
}

}  // namespace quorva::host_forms
