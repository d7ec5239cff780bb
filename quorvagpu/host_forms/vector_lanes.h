// Sixteen floats worked on side by side, one window or position per lane. Each function that uses them is
// compiled once per vector width and picked for the CPU at run time, so the widest vectors present are used
// and the same binary runs on any x86-64.
#pragma once

#include <cstring>

namespace quorva::host_forms {

constexpr int kLanes = 16;
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float))));

// The middle clone is AVX2 with FMA (x86-64-v3), so that fused multiply-adds run in vector lanes there too;
// the plain x86-64 clone calls the C library's fmaf for them: slow, the same bits. QUORVA_PIXEL_CLONES is the
// same for a loop over elements that calls kernel arithmetic: everything it calls is inlined, so that the
// loop runs in vector lanes. Clang (the fuzzing build) does not clone function templates; there the plain
// x86-64 form alone is built.
//
// The sums of lanes are left out of the sanitizers' instrumentation: they only add products over ranges their
// callers (instrumented) bound and fill, and instrumented they made the sanitizer build's tests several times
// slower; the tests of the release build hold their results bit for bit against the element forms.
#define QUORVA_UNINSTRUMENTED_SUMS __attribute__((no_sanitize("address", "undefined")))
#if defined(__clang__)
#define QUORVA_LANE_CLONES QUORVA_UNINSTRUMENTED_SUMS
#define QUORVA_PIXEL_CLONES __attribute__((flatten))
#else
#define QUORVA_LANE_CLONES \
  QUORVA_UNINSTRUMENTED_SUMS __attribute__((target_clones("avx512f", "arch=x86-64-v3", "default")))
#define QUORVA_PIXEL_CLONES __attribute__((flatten, target_clones("avx512f", "arch=x86-64-v3", "default")))
#endif

// Loads and stores one vector at a time, so that sums stay in registers. Lanes cross no call boundary but
// these always-inlined helpers: a clone and a function that is not cloned (a lambda, say) would pass them by
// different conventions, which an unoptimised build really calls. Hence the note about those conventions is
// silenced here, and Lanes must never be passed to or returned from anything else.
#pragma GCC diagnostic ignored "-Wpsabi"
__attribute__((always_inline)) inline Lanes load_lanes(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
__attribute__((always_inline)) inline void store_lanes(float* p, const Lanes& v) {
  std::memcpy(p, &v, sizeof v);
}

// a · b + c in every lane with one rounding: a loop over the lanes that the compiler turns into the vector
// fma of the clone's width, keeping the operands in registers.
__attribute__((always_inline)) inline Lanes fma_lanes(const Lanes& a, const Lanes& b, const Lanes& c) {
  Lanes r;
#pragma omp simd
  for (int lane = 0; lane < kLanes; ++lane) r[lane] = __builtin_fmaf(a[lane], b[lane], c[lane]);
  return r;
}

}  // namespace quorva::host_forms
