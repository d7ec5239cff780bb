/*
 * Builds, on first use, a table indexed by kernel-list id that maps each kernel the host has a
 * fast form for to its single-launch entry and, for FourierLevel0 only, also a batched entry. Ids
 * outside [0, kKernelCount), such as −1, get one shared form with both members null, which the
 * host backend reads as "run the element form". Both the table and that empty form are
 * function-local statics, so C++ initialises each once even when first calls race, and callers may
 * keep the returned reference.
 */
#include "device/host_fast_forms.h"

#include <array>

#include "host_forms/adaptation_luminance_form.h"
#include "host_forms/census_transform_form.h"
#include "host_forms/colour_forms.h"
#include "host_forms/contour_compare_form.h"
#include "host_forms/disparity_selection_form.h"
#include "host_forms/fourier_batch_forms.h"
#include "host_forms/level_filter_form.h"
#include "host_forms/lumcolor_batch_form.h"
#include "host_forms/match_cost_form.h"
#include "host_forms/path_aggregation_forms.h"
#include "host_forms/separable_fourier_forms.h"
#include "host_forms/vertical_offset_form.h"
#include "kernels/kernel_list.h"

namespace quorva::device {
namespace {

using kernels::KernelId;

// Every fast form the host has, under the kernel it stands for. Each is held to the element form, bit for
// bit, by the tests.
std::array<HostFastForm, kernels::kKernelCount> fast_form_table() {
  // Value-initialised, so every slot not added below keeps both pointers null.
  std::array<HostFastForm, kernels::kKernelCount> table{};
  // The enum's value is the slot; adding an id twice keeps the later form.
  const auto add = [&table](KernelId id, HostFastForm form) { table[static_cast<int>(id)] = form; };
  add(KernelId::RGB2XYZ, {host_forms::run_rgb_to_xyz});
  add(KernelId::XYZ2LAB, {host_forms::run_xyz_to_lab});
  add(KernelId::CompareLumColor, {host_forms::run_lumcolor_windows});
  // The only batched entry: launch_many of every other kernel falls back to one launch at a time.
  add(KernelId::FourierLevel0, {host_forms::run_forward_transform, host_forms::run_forward_transforms});
  add(KernelId::FilterLevels, {host_forms::run_level_filter});
  add(KernelId::InverseLevels, {host_forms::run_inverse_transform});
  add(KernelId::BandLab, {host_forms::run_band_lab});
  add(KernelId::AdaptationLuminance, {host_forms::run_adaptation_luminance});
  add(KernelId::CompareLevel, {host_forms::run_contour_compare});
  add(KernelId::SeparableForwardRows, {host_forms::run_separable_forward_rows});
  add(KernelId::SeparableForwardColumns, {host_forms::run_separable_forward_columns});
  add(KernelId::SeparableInverseColumns, {host_forms::run_separable_inverse_columns});
  add(KernelId::SeparableInverseRows, {host_forms::run_separable_inverse_rows});
  add(KernelId::CensusTransform, {host_forms::run_census_transform});
  add(KernelId::MatchCost, {host_forms::run_match_cost});
  add(KernelId::AggregateRows, {host_forms::run_aggregate_rows});
  add(KernelId::AggregateColumns, {host_forms::run_aggregate_columns});
  add(KernelId::SelectDisparity, {host_forms::run_select_disparity});
  add(KernelId::VerticalOffset, {host_forms::run_vertical_offset});
  return table;
}

}  // namespace

const HostFastForm& host_fast_form(int id) {
  static const std::array<HostFastForm, kernels::kKernelCount> table = fast_form_table();
  static const HostFastForm none;
  // Negative or too large ids never index the array.
  return id >= 0 && id < kernels::kKernelCount ? table[id] : none;
}

}  // namespace quorva::device
