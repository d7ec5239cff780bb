/*
 * Matches the second eye to the first before the checks when the run compensates parallax, reports
 * the match through `matched`, and with --qc then runs the QC pass on the eyes as given.
 */
#include "compensating_steps.h"

#include "exit_status.h"
#include "quorvagpu/visual_angle.h"
#include "stop_request.h"

namespace quorva {

PairFault CompensatingSteps::before_checks(ColourImage& first, ColourImage& second,
                                           const ViewingGeometry& geometry) {
  // Without compensation no fault is returned and report_ stays empty, so parallax() gives null.
  if (parameters_.parallax.mode != ParallaxMode::kCompensate) return {};
  const ParallaxSettings settings = parallax_settings(parameters_, geometry.windowsize, first.width);
  const double distance = viewing_distance_pixels(parameters_.Display_Resolution, parameters_.Ratio);
  std::string error;
  ColourImage given_second;
  // Only with --qc does given_second receive the second eye as it was before compensation, for the
  // QC pass.
  if (!compensate_second_eye(first, second, settings, found_, error,
                             parameters_.parallax.qc ? &given_second : nullptr)) {
    return {kExitFailure, error};
  }
  report_ = ParallaxReport{parameters_.parallax.comfort_degrees, distance, settings, &found_};
  PairFault fault = matched(*report_);
  // A fault from `matched` ends the steps before the QC pass.
  if (!fault.ok() || !parameters_.parallax.qc) return fault;
  const Status status = assess_stereo_qc(first.rgb.data(), given_second.rgb.data(), first.width, first.height,
                                         found_, settings, QcViewing{distance}, limits_, qc_, stop_flag());
  if (!status.ok) return {kExitFailure, status.message};
  qc_assessed(qc_);
  return {};
}

}  // namespace quorva
