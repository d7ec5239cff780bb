// Host form of the fast mode's column box sums. The element form runs each column down the image alone,
// reading one pixel of each row and computing every pixel's difference twice, as it enters the window and as
// it leaves. Here a chunk's columns run down together, a row at a time: each row of both Lab planes is read
// once and in order, and each difference is computed once and kept in the chunk's scratch until it leaves.
// Every column adds and takes away the same differences in the same order as in the element form, so the
// sums are its own, bit for bit.
#include <algorithm>

#include "host_forms/form_registration.h"
#include "kernels/box_sum_kernels.h"

namespace quorva::host_forms {
namespace {

using kernels::ColumnBoxSumsArgs;

constexpr int kColumns = 64;

struct ColumnBoxSumsForm {
  int piece() const { return kColumns; }
  explicit ColumnBoxSumsForm(const ColumnBoxSumsArgs& args) : a(args) {}
  long long elements() const {
    return kernels::box_windows_fit(a.windowsize, a.xsamples, a.ysamples) ? a.xsamples : -1;
  }
  // The last windowsize rows' differences of kColumns columns, as a ring, and the running sums.
  std::size_t scratch_bytes() const { return device::scratch_bytes_for<double>(scratch_doubles()); }
  std::size_t scratch_doubles() const { return (static_cast<std::size_t>(a.windowsize) + 1) * kColumns; }

  void operator()(int first, int end, device::Scratch& scratch) const {
    double* const ring = scratch.take<double>(scratch_doubles());
    double* const sums = ring + static_cast<std::size_t>(a.windowsize) * kColumns;
    for (int block = first; block < end; block += kColumns) {
      const int count = std::min(kColumns, end - block);
      std::fill(sums, sums + count, 0.0);
      for (int r = 0; r < a.windowsize; ++r) {
        double* const entering = ring + static_cast<std::size_t>(r) * kColumns;
        for (int j = 0; j < count; ++j) {
          entering[j] = kernels::pixel_difference(a, block + j, r);
          sums[j] += entering[j];
        }
      }
      std::copy(sums, sums + count, a.cuda_columns + block);
      for (int y = 1; y + a.windowsize <= a.ysamples; ++y) {
        // The row leaving the window is the one whose place in the ring the entering row takes.
        double* const slot = ring + static_cast<std::size_t>((y - 1) % a.windowsize) * kColumns;
        double* const out = a.cuda_columns + static_cast<std::size_t>(y) * a.xsamples + block;
        for (int j = 0; j < count; ++j) {
          const double leaving = slot[j];
          slot[j] = kernels::pixel_difference(a, block + j, y + a.windowsize - 1);
          sums[j] = sums[j] + slot[j] - leaving;
          out[j] = sums[j];
        }
      }
    }
  }

  const ColumnBoxSumsArgs& a;
};

}  // namespace

QUORVA_HOST_FORM(ColumnBoxSums, ColumnBoxSumsForm);

}  // namespace quorva::host_forms
