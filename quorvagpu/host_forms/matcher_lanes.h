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
// Lane i holds i.
template <class Lanes>
Lanes lane_indices() {
  Lanes index{};
  for (int i = 0; i < lanes_in<Lanes>; ++i) index[i] = static_cast<std::uint16_t>(i);
  return index;
}

// Masks of lanes, every bit set where a lane holds and none elsewhere, by arithmetic alone: GCC takes
// comparisons and conditional expressions of vectors apart lane by lane where they are inlined into a clone
// (least() it keeps whole). Lanes are 16 bits.
template <class Lanes>
__attribute__((always_inline)) inline Lanes zero_lanes(const Lanes& v) {  // v == 0
  return ((v | (Lanes{} - v)) >> 15) - 1;
}
template <class Lanes>
__attribute__((always_inline)) inline Lanes at_most(const Lanes& a, const Lanes& b) {  // a <= b
  return zero_lanes(a - least(a, b));
}
// Lanes of `a` where `mask` is set, of `b` elsewhere.
template <class Lanes>
__attribute__((always_inline)) inline Lanes chosen(const Lanes& mask, const Lanes& a, const Lanes& b) {
  return (mask & a) | (~mask & b);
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

// Whether this processor's vector registers hold 32 lanes of 16 bits (x86-64-v4), so that a few such vectors
// stay in registers. Elsewhere, lanes moved across halves of a vector take many more instructions, and the
// forms that hold values in memory were measured; clang's build has no clones.
inline bool wide_registers() {
#if defined(__clang__)
  return false;
#else
  static const bool supported = __builtin_cpu_supports("x86-64-v4");
  return supported;
#endif
}

// A pixel's values held in registers: the whole vectors of 32 lanes its D ≥ 32 disparities take, when a
// pixel takes as many places in its volume (so that whole vectors can be read) and registers hold them (at
// most kMostHeldVectors); 0 otherwise.
constexpr int kMostHeldVectors = 4;

inline int held_vectors(int disparities, int places) {
  constexpr int kLanes = lanes_in<WidePathLanes>;
  const long long vectors = (static_cast<long long>(disparities) + kLanes - 1) / kLanes;
  return wide_registers() && disparities >= kLanes && vectors <= kMostHeldVectors &&
                 places >= vectors * kLanes
             ? static_cast<int>(vectors)
             : 0;
}

// Lane i of the result is lane i − 1 of `v`, lane 0 the last of `before`; and lane i + 1 of `v`, the last
// lane the first of `after`.
__attribute__((always_inline)) inline WidePathLanes moved_up(const WidePathLanes& before,
                                                             const WidePathLanes& v) {
  return __builtin_shufflevector(before, v, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46,
                                 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62);
}
__attribute__((always_inline)) inline WidePathLanes moved_down(const WidePathLanes& v,
                                                               const WidePathLanes& after) {
  return __builtin_shufflevector(v, after, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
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
