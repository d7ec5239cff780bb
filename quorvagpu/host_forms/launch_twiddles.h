// The twiddles a launch of a transform reads: the table its arguments bring from the workspace's plan, or,
// for a launch that brings none, a table of its own made once for the launch by the same function.
#pragma once

#include <cstddef>
#include <vector>

#include "kernels/fourier_kernels.h"

namespace quorva::host_forms {

class LaunchTwiddles {
 public:
  // `fill(out)` writes the `count` entries of the table.
  template <class Fill>
  LaunchTwiddles(const kernels::Twiddle* given, std::size_t count, const Fill& fill) : table_(given) {
    if (table_ != nullptr) return;
    own_.resize(count);
    fill(own_.data());
    table_ = own_.data();
  }
  const kernels::Twiddle* data() const { return table_; }

 private:
  std::vector<kernels::Twiddle> own_;
  const kernels::Twiddle* table_;
};

}  // namespace quorva::host_forms
