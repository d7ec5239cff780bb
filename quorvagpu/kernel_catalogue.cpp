/*
 * Names the ten kernels of the colour and contour checks and pairs each name with how the host
 * runs it. Most run their per-element body through run_each_index_on_host. The colour window test
 * and the transforms run through host_forms functions instead. The registrations array hands every
 * entry to device::KernelRegistration when the file's statics are built.
 */
#include "kernel_catalogue.h"

#include "host_forms/fourier_batch_forms.h"
#include "host_forms/lumcolor_batch_form.h"

namespace quorva::catalogue {

using device::run_each_index_on_host;
using namespace kernels;

const device::Kernel<ColourConversionArgs> RGB2XYZ{
    {"RGB2XYZ_cuda_kernel", run_each_index_on_host<ColourConversionArgs, RGB2XYZ_cuda_kernel>}};
const device::Kernel<ColourConversionArgs> XYZ2LAB{
    {"XYZ2LAB_cuda_kernel", run_each_index_on_host<ColourConversionArgs, XYZ2LAB_cuda_kernel>}};
// The colour window test goes to a host form of its own rather than running its per-element body.
const device::Kernel<CompareLumColorArgs> CompareLumColor{
    {"CompareLumColor_cuda_kernel", host_forms::run_lumcolor_windows}};
// The forward transform is the one entry with two host forms, the single and the batched transform
// from the Fourier batch forms.
const device::Kernel<ForwardTransformArgs> FourierLevel0{{"fourier_pyr_level0_cuda_kernel",
                                                          host_forms::run_forward_transform,
                                                          host_forms::run_forward_transforms}};
const device::Kernel<LevelFilterArgs> FilterLevels{
    {"filter_fourier_pyr_levels_cuda_kernel",
     run_each_index_on_host<LevelFilterArgs, filter_fourier_pyr_levels_cuda_kernel>}};
const device::Kernel<InverseTransformArgs> InverseLevels{
    {"Inv_fourier_pyr_levels_cuda_kernel", host_forms::run_inverse_transform}};
const device::Kernel<BandLabArgs> BandLab{
    {"rgb2lab_cuda_kernel", run_each_index_on_host<BandLabArgs, rgb2lab_cuda_kernel>}};
const device::Kernel<AdaptationLuminanceArgs> AdaptationLuminance{
    {"AverWindowLum_PerIT_cuda_kernel",
     run_each_index_on_host<AdaptationLuminanceArgs, AverWindowLum_PerIT_cuda_kernel>}};
const device::Kernel<ContourCompareArgs> CompareLevel{
    {"lab_compare_perlevel_cuda_kernel",
     run_each_index_on_host<ContourCompareArgs, lab_compare_perlevel_cuda_kernel>}};
const device::Kernel<LevelMergeArgs> MergeLevels{
    {"Merge_lab_compare_cuda_kernel", run_each_index_on_host<LevelMergeArgs, Merge_lab_compare_cuda_kernel>}};

namespace {

// Defined after the kernels whose entries it reads, because statics of one file are built in the
// order they are defined. A kernel added above must also be listed here to be registered.
const device::KernelRegistration registrations[] = {
    device::KernelRegistration(RGB2XYZ.entry),         device::KernelRegistration(XYZ2LAB.entry),
    device::KernelRegistration(CompareLumColor.entry), device::KernelRegistration(FourierLevel0.entry),
    device::KernelRegistration(FilterLevels.entry),    device::KernelRegistration(InverseLevels.entry),
    device::KernelRegistration(BandLab.entry),         device::KernelRegistration(AdaptationLuminance.entry),
    device::KernelRegistration(CompareLevel.entry),    device::KernelRegistration(MergeLevels.entry),
};

}  // namespace
}  // namespace quorva::catalogue
