/*
 * Fits linear models in a way that wrong matches do not pull. It draws minimal sets of p
 * observations from a fixed-seed generator and solves each one exactly. It keeps the coefficients
 * whose absolute residuals have the smallest median, then refits twice by least squares over the
 * observations within a threshold. The same input therefore always gives the same fit.
 */
#include "qc/robust_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorva::qc {
namespace {

// The number of minimal sets tried; more sets raise the chance that one holds no wrong match, at a
// cost linear in the count.
constexpr int kSamples = 500;

// Least squares over the chosen observations; false when they do not determine the coefficients.
bool least_squares(const std::vector<Observation>& obs, const std::vector<std::size_t>& chosen, int p,
                   std::vector<double>& c) {
  // Normal equations augmented with the right-hand side in column p, sized for at most three
  // coefficients, as fit_robustly requires.
  double a[3][4] = {};
  for (std::size_t i : chosen) {
    for (int r = 0; r < p; ++r) {
      for (int k = 0; k < p; ++k) a[r][k] += obs[i].terms[r] * obs[i].terms[k];
      a[r][p] += obs[i].terms[r] * obs[i].value;
    }
  }
  // The pivot test is relative to the largest diagonal entry, so it scales with the data: a
  // diagonal of 1e6 rejects pivots below 1e-6. The negated comparison also rejects NaN.
  double scale = 0;
  for (int r = 0; r < p; ++r) scale = std::max(scale, std::fabs(a[r][r]));
  for (int col = 0; col < p; ++col) {  // Gaussian elimination with partial pivoting
    int pivot = col;
    for (int r = col + 1; r < p; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    if (!(std::fabs(a[pivot][col]) > 1e-12 * scale)) return false;
    for (int k = 0; k <= p; ++k) std::swap(a[col][k], a[pivot][k]);
    // Eliminates above and below the pivot (Gauss-Jordan), so the matrix ends diagonal and each
    // coefficient is a single division.
    for (int r = 0; r < p; ++r) {
      if (r == col) continue;
      const double f = a[r][col] / a[col][col];
      for (int k = col; k <= p; ++k) a[r][k] -= f * a[col][k];
    }
  }
  c.assign(p, 0);
  for (int r = 0; r < p; ++r) c[r] = a[r][p] / a[r][r];
  return true;
}

double residual(const Observation& o, const std::vector<double>& c) {
  double v = o.value;
  for (std::size_t k = 0; k < c.size(); ++k) v -= c[k] * o.terms[k];
  return v;
}

double median_abs_residual(const std::vector<Observation>& obs, const std::vector<double>& c,
                           std::vector<double>& scratch) {
  scratch.resize(obs.size());
  for (std::size_t i = 0; i < obs.size(); ++i) scratch[i] = std::fabs(residual(obs[i], c));
  // The upper median for even counts: with four residuals it takes index 2.
  auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
  std::nth_element(scratch.begin(), middle, scratch.end());
  return *middle;
}

}  // namespace

RobustFit fit_robustly(const std::vector<Observation>& obs, int p, double floor) {
  RobustFit fit;
  const std::size_t n = obs.size();
  if (p < 1 || p > 3 || n < 3 * static_cast<std::size_t>(p)) return fit;
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  // A linear congruential generator whose high bits give the index; the modulo keeps it in [0, n).
  const auto draw = [&state, n]() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>((state >> 33) % n);
  };
  std::vector<double> best;
  double best_median = INFINITY;
  std::vector<double> scratch;
  std::vector<double> c;
  std::vector<std::size_t> sample(p);
  for (int s = 0; s < kSamples; ++s) {
    for (int k = 0; k < p; ++k) {
      bool repeated = true;
      while (repeated) {
        sample[k] = draw();
        // Redraws until the index differs from those already in the set. This ends because n is at
        // least 3p.
        repeated = std::find(sample.begin(), sample.begin() + k, sample[k]) != sample.begin() + k;
      }
    }
    if (!least_squares(obs, sample, p, c)) continue;
    const double median = median_abs_residual(obs, c, scratch);
    if (median < best_median) {
      best_median = median;
      best = c;
    }
  }
  // Empty when every drawn set was singular. In the sigma below, the factor 1 + 5/(n − p) widens
  // the spread for few observations: n = 10 and p = 2 give 1.625.
  if (best.empty()) return fit;
  // The spread of the agreeing residuals, from the best set's median (a normal distribution's factor).
  const double sigma = 1.4826 * (1.0 + 5.0 / static_cast<double>(n - p)) * best_median;
  c = best;
  for (int round = 0; round < 2; ++round) {
    // The first round measures residuals against the best minimal set and uses 2.5 sigma. The
    // second round uses 2.5 times the first refit's rms. The floor keeps an exact minimal fit,
    // whose median residual is zero, from admitting nothing.
    const double threshold = std::max(floor, 2.5 * (round == 0 ? sigma : fit.rms));
    std::vector<std::size_t> agreeing;
    for (std::size_t i = 0; i < n; ++i)
      if (std::fabs(residual(obs[i], c)) <= threshold) agreeing.push_back(i);
    // Returns a fit that is not ok, though the first round may already have set rms and the
    // inliers.
    if (agreeing.size() < static_cast<std::size_t>(p) || !least_squares(obs, agreeing, p, c)) return fit;
    double squares = 0;
    for (std::size_t i : agreeing) squares += residual(obs[i], c) * residual(obs[i], c);
    fit.rms = std::sqrt(squares / static_cast<double>(agreeing.size()));
    fit.inlier.assign(n, false);
    for (std::size_t i : agreeing) fit.inlier[i] = true;
    fit.inliers = static_cast<int>(agreeing.size());
  }
  fit.ok = true;
  fit.coefficients = c;
  return fit;
}

}  // namespace quorva::qc
