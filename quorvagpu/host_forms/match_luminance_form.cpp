// The host form of the matcher's luminance: the element form's weighted sum, a run of pixels at a time so
// that the compiler puts neighbouring pixels side by side in vector lanes (no contraction into fused
// multiply-adds: the build forbids it, so the floats are the element form's).
#include "host_forms/form_registration.h"
#include "kernels/census_kernels.h"

namespace quorva::host_forms {
namespace {

using kernels::MatchLuminanceArgs;

void luminance_run(const MatchLuminanceArgs& a, int first, int end) {
  const float* rgb = a.rgb;
  float* out = a.luminance;
#pragma omp simd
  for (int i = first; i < end; ++i) {
    const float* p = rgb + 3 * static_cast<long long>(i);
    out[i] = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  }
}

long long image_pixels(const MatchLuminanceArgs& a) { return static_cast<long long>(a.width) * a.height; }

}  // namespace

QUORVA_HOST_FORM(MatchLuminance, IndependentElements<MatchLuminanceArgs, image_pixels, luminance_run>);

}  // namespace quorva::host_forms
