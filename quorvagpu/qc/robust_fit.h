// Linear fits that wrong matches do not pull: a random-sample consensus over minimal sets, with the
// threshold taken from the median residual of the best set (least median of squares), then least squares
// over the samples within it. Deterministic: the samples are drawn from a fixed seed.
#pragma once

#include <vector>

namespace quorva::qc {

// One observation: value ≈ Σ coefficient[k] · terms[k].
struct Observation {
  double terms[3] = {};
  double value = 0;
};

struct RobustFit {
  bool ok = false;
  std::vector<double> coefficients;
  std::vector<bool> inlier;  // per observation
  int inliers = 0;
  double rms = 0;  // of the inliers' residuals
};

// Fits `parameters` (1 to 3) coefficients. `floor` is the least residual threshold: residuals within it
// always count as agreeing (the measurement's own noise). Not ok with fewer than 3 · parameters observations
// or when no set of them determines the coefficients.
RobustFit fit_robustly(const std::vector<Observation>& observations, int parameters, double floor);

}  // namespace quorva::qc
