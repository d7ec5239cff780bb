// Every kernel of the library, once: X(handle, body, Args, stage) for each, where `handle` names it in the
// catalogue, `body` is the element body in this folder (and the name the kernel table and the CUDA wrappers
// use), `Args` its argument struct and `stage` the part of the checks it belongs to, as timings report it.
// The catalogue's handles and element forms (which the host backend and the tests run), the host's forms'
// registrations, the bench's stages and the CUDA wrappers are all made from this list.
#pragma once

#include "kernels/adaptation_luminance_kernel.h"
#include "kernels/band_lab_kernel.h"
#include "kernels/box_sum_kernels.h"
#include "kernels/census_kernels.h"
#include "kernels/colour_conversion_kernels.h"
#include "kernels/contour_compare_kernel.h"
#include "kernels/disparity_selection_kernels.h"
#include "kernels/fourier_kernels.h"
#include "kernels/level_merge_kernel.h"
#include "kernels/lumcolor_kernel.h"
#include "kernels/one_eye_residual_kernel.h"
#include "kernels/parallax_compensation_kernels.h"
#include "kernels/parallax_window_kernels.h"
#include "kernels/point_match_kernels.h"
#include "kernels/semi_global_kernels.h"
#include "kernels/separable_fourier_kernels.h"
#include "kernels/turn_kernel.h"

#define QUORVA_KERNEL_LIST(X)                                                                              \
  X(TurnToPortrait, TurnToPortrait_kernel, TurnToPortraitArgs, "turn to portrait")                         \
  X(RGB2XYZ, RGB2XYZ_cuda_kernel, ColourConversionArgs, "colour conversion")                               \
  X(XYZ2LAB, XYZ2LAB_cuda_kernel, ColourConversionArgs, "colour conversion")                               \
  X(CompareLumColor, CompareLumColor_cuda_kernel, CompareLumColorArgs, "colour window sums")               \
  X(FourierLevel0, fourier_pyr_level0_cuda_kernel, ForwardTransformArgs, "forward transform")              \
  X(FilterLevels, filter_fourier_pyr_levels_cuda_kernel, LevelFilterArgs, "filter")                        \
  X(InverseLevels, Inv_fourier_pyr_levels_cuda_kernel, InverseTransformArgs, "inverse transform")          \
  X(BandLab, rgb2lab_cuda_kernel, BandLabArgs, "band Lab")                                                 \
  X(AdaptationLuminance, AverWindowLum_PerIT_cuda_kernel, AdaptationLuminanceArgs, "adaptation luminance") \
  X(CompareLevel, lab_compare_perlevel_cuda_kernel, ContourCompareArgs, "comparison")                      \
  X(MergeLevels, Merge_lab_compare_cuda_kernel, LevelMergeArgs, "merge and count")                         \
  X(MatchLuminance, MatchLuminance_kernel, MatchLuminanceArgs, "view matching")                            \
  X(CensusTransform, CensusTransform_kernel, CensusTransformArgs, "view matching")                         \
  X(MatchCost, MatchCost_kernel, MatchCostArgs, "view matching")                                           \
  X(AggregateRows, AggregateRows_kernel, PathAggregationArgs, "view matching")                             \
  X(AggregateColumns, AggregateColumns_kernel, PathAggregationArgs, "view matching")                       \
  X(SelectDisparity, SelectDisparity_kernel, SelectDisparityArgs, "view matching")                         \
  X(MedianDisparity, MedianDisparity_kernel, MedianDisparityArgs, "view matching")                         \
  X(CheckConsistency, CheckConsistency_kernel, CheckConsistencyArgs, "view matching")                      \
  X(FillParallax, FillParallax_kernel, FillParallaxArgs, "parallax compensation")                          \
  X(CompensateSecondEye, CompensateSecondEye_kernel, CompensateSecondEyeArgs, "parallax compensation")     \
  X(ExcessiveParallax, ExcessiveParallax_kernel, ExcessiveParallaxArgs, "parallax findings")               \
  X(VerticalOffset, VerticalOffset_kernel, VerticalOffsetArgs, "parallax findings")                        \
  X(SeparableForwardRows, separable_forward_rows, SeparableForwardRowsArgs, "forward transform")           \
  X(SeparableForwardColumns, separable_forward_columns, SeparableForwardColumnsArgs, "forward transform")  \
  X(SeparableInverseColumns, separable_inverse_columns, SeparableInverseColumnsArgs, "inverse transform")  \
  X(SeparableInverseRows, separable_inverse_rows, SeparableInverseRowsArgs, "inverse transform")           \
  X(ColumnBoxSums, ColumnBoxSums_kernel, ColumnBoxSumsArgs, "colour window sums")                          \
  X(WindowBoxSums, WindowBoxSums_kernel, WindowBoxSumsArgs, "colour window sums")                          \
  X(MatchPoints, MatchPoints_kernel, MatchPointsArgs, "stereo QC")                                         \
  X(OneEyeResidual, OneEyeResidual_kernel, OneEyeResidualArgs, "stereo QC")

namespace quorva::kernels {

// A kernel's place in the list, under which every backend keeps its own form of it.
enum class KernelId : int {
#define QUORVA_KERNEL_ID(handle, body, Args, stage) handle,
  QUORVA_KERNEL_LIST(QUORVA_KERNEL_ID)
#undef QUORVA_KERNEL_ID
};

// The kernels' names, in list order.
#define QUORVA_KERNEL_NAME(handle, body, Args, stage) #body,
constexpr const char* kKernelNames[] = {QUORVA_KERNEL_LIST(QUORVA_KERNEL_NAME)};
#undef QUORVA_KERNEL_NAME
constexpr int kKernelCount = sizeof kKernelNames / sizeof kKernelNames[0];

// What the list says of the kernel `id`: its argument struct and its element body.
template <KernelId id>
struct Listed;
#define QUORVA_LISTED_KERNEL(handle, body, ArgsType, stage) \
  template <>                                               \
  struct Listed<KernelId::handle> {                         \
    using Args = ArgsType;                                  \
    static constexpr auto element = &(body);                \
  };
QUORVA_KERNEL_LIST(QUORVA_LISTED_KERNEL)
#undef QUORVA_LISTED_KERNEL

}  // namespace quorva::kernels
