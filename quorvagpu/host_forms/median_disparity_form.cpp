// The host form of the 3 × 3 median of the disparity choices: a row's inner pixels by a fixed network of
// minima and maxima, which runs in vector lanes along the row; the pixels on the image's edge, whose squares
// are cut, by the element form. The median of nine values is one value however it is found.
#include <algorithm>
#include <cstdint>

#include "host_forms/form_registration.h"
#include "host_forms/matcher_lanes.h"
#include "kernels/disparity_selection_kernels.h"

namespace quorva::host_forms {
namespace {

using kernels::MedianDisparityArgs;
using std::int16_t;

inline void order(int16_t& low, int16_t& high) {
  const int16_t smaller = std::min(low, high);
  high = std::max(low, high);
  low = smaller;
}

// The fifth smallest of nine values, in nineteen exchanges.
inline int16_t median_of_nine(int16_t p[9]) {
  order(p[1], p[2]), order(p[4], p[5]), order(p[7], p[8]);
  order(p[0], p[1]), order(p[3], p[4]), order(p[6], p[7]);
  order(p[1], p[2]), order(p[4], p[5]), order(p[7], p[8]);
  order(p[0], p[3]), order(p[5], p[8]), order(p[4], p[7]);
  order(p[3], p[6]), order(p[1], p[4]), order(p[2], p[5]);
  order(p[4], p[7]), order(p[4], p[2]), order(p[6], p[4]);
  order(p[4], p[2]);
  return p[4];
}

// Pixels x0 … x1 − 1 of row y, none on the image's edge.
QUORVA_MATCHER_CLONES void inner_medians(const MedianDisparityArgs& a, int y, int x0, int x1) {
  const int16_t* above = a.chosen_k + static_cast<long long>(y - 1) * a.width;
  const int16_t* row = above + a.width;
  const int16_t* below = row + a.width;
  int16_t* out = a.median_k + static_cast<long long>(y) * a.width;
  for (int x = x0; x < x1; ++x) {
    int16_t p[9] = {above[x - 1], above[x],     above[x + 1], row[x - 1],  row[x],
                    row[x + 1],   below[x - 1], below[x],     below[x + 1]};
    out[x] = median_of_nine(p);
  }
}

// A row a chunk; a launch over part of the image may end it early.
struct MedianDisparityForm {
  explicit MedianDisparityForm(const MedianDisparityArgs& args) : a(args) {}
  int piece() const { return a.width; }
  long long elements() const {
    return a.width < 1 || a.height < 1 ? -1 : static_cast<long long>(a.width) * a.height;
  }
  std::size_t scratch_bytes() const { return 0; }
  void operator()(int first, int end, device::Scratch&) const {
    const int y = first / a.width;
    const int count = end - first;
    MedianDisparityArgs one = a;
    one.threads = 1;  // block b is element b
    const auto by_element = [&](int x) { kernels::MedianDisparity_kernel(first + x, 0, one); };
    if (y == 0 || y == a.height - 1 || count < 3) {
      for (int x = 0; x < count; ++x) by_element(x);
      return;
    }
    by_element(0);
    inner_medians(a, y, 1, std::min(count, a.width - 1));
    if (count == a.width) by_element(a.width - 1);
  }
  const MedianDisparityArgs& a;
};

}  // namespace

QUORVA_HOST_FORM(MedianDisparity, MedianDisparityForm);

}  // namespace quorva::host_forms
