// The steps a judgement takes before the turn to portrait when the views are compensated: the second eye
// matched to the first and, with --qc, the QC pass, both on the eyes as the user gave them. Every
// front end takes these same steps, so that a pair gets one answer however it is judged; the single run
// derives from them to print as it goes.
#pragma once

#include <optional>

#include "judgement_conditions.h"
#include "pair_judge.h"
#include "parallax_compensation.h"
#include "parallax_report.h"
#include "quorvagpu/parallax.h"
#include "quorvagpu/stereo_qc.h"

namespace quorva {

class CompensatingSteps : public JudgeSteps {
 public:
  // `limits` must outlive the steps.
  CompensatingSteps(const JudgementConditions& parameters, const QcLimits& limits)
      : parameters_(parameters), limits_(limits) {}

  // Matches the views when the run compensates them (the second eye is replaced by its compensated form),
  // then runs the QC pass when it is asked for; nothing otherwise.
  PairFault before_checks(ColourImage& first, ColourImage& second, const ViewingGeometry& geometry) override;

  // The settings the views were matched with and what the matching found; null when they were not matched.
  // Points into these steps.
  const ParallaxReport* parallax() const { return report_ ? &*report_ : nullptr; }
  // The QC pass's measures and findings; null without --qc.
  const StereoQc* qc() const { return parameters_.parallax.qc ? &qc_ : nullptr; }
  StereoQc* qc() { return parameters_.parallax.qc ? &qc_ : nullptr; }

 protected:
  // What a run does with the matching's findings as soon as they are there; a fault stops the judgement.
  virtual PairFault matched(const ParallaxReport& /*report*/) { return {}; }
  // What a run does with the QC pass's findings as soon as they are there.
  virtual void qc_assessed(const StereoQc& /*qc*/) {}

 private:
  const JudgementConditions& parameters_;
  const QcLimits& limits_;
  ParallaxFindings found_;
  std::optional<ParallaxReport> report_;
  StereoQc qc_;
};

}  // namespace quorva
