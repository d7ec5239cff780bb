// The colour check's conversion of a float colour image to CIELAB, in two element-wise kernels: one element
// per pixel p, reading floats 3p..3p+2 of `cuda_blk` and writing the same floats of `cuda_blkout`. Elements
// at or beyond xsamples · ysamples do nothing. The output may be the input buffer: each element reads its
// three values before it writes. `arithmetic` chooses the method's arithmetic or the screening mode's.
#pragma once

#include "kernels/lab_arithmetic.h"

namespace quorva::kernels {

struct ColourConversionArgs {
  int threads;
  float* cuda_blk;
  float* cuda_blkout;
  int xsamples;
  int ysamples;
  Arithmetic arithmetic = Arithmetic::exact;
};

// Red, green, blue on 0–255 to white-normalised X, Y, Z.
QUORVA_KERNEL_BODY void RGB2XYZ_cuda_kernel(int block, int thread, const ColourConversionArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.xsamples * a.ysamples) return;
  const Colour rgb{a.cuda_blk[3 * i], a.cuda_blk[3 * i + 1], a.cuda_blk[3 * i + 2]};
  const Colour xyz =
      a.arithmetic == Arithmetic::screening ? srgb_to_xyz<Arithmetic::screening>(rgb) : srgb_to_xyz(rgb);
  a.cuda_blkout[3 * i] = xyz.c0;
  a.cuda_blkout[3 * i + 1] = xyz.c1;
  a.cuda_blkout[3 * i + 2] = xyz.c2;
}

// White-normalised X, Y, Z to L*, a*, b*.
QUORVA_KERNEL_BODY void XYZ2LAB_cuda_kernel(int block, int thread, const ColourConversionArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.xsamples * a.ysamples) return;
  const Colour xyz{a.cuda_blk[3 * i], a.cuda_blk[3 * i + 1], a.cuda_blk[3 * i + 2]};
  const Colour lab =
      a.arithmetic == Arithmetic::screening ? xyz_to_lab<Arithmetic::screening>(xyz) : xyz_to_lab(xyz);
  a.cuda_blkout[3 * i] = lab.c0;
  a.cuda_blkout[3 * i + 1] = lab.c1;
  a.cuda_blkout[3 * i + 2] = lab.c2;
}

}  // namespace quorva::kernels
