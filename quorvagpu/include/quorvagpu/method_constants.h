// Numbers the method fixes, used by the program and the library alike and therefore written here once.
#pragma once

namespace quorva {

// π as the reference method takes it, and twice that: every angle the program and the kernels form
// (degrees of visual angle, filter edges, transform phases) uses these, so that all of them round alike.
constexpr double kReferencePi = 3.1415926;
constexpr double kReferenceTwoPi = 2 * kReferencePi;

// The checks' fixed thresholds: the colour check's window mean of ΔE, and the contour check's two.
constexpr float kLumColorThreshold = 25.0f;
constexpr float kThresholdHigh = 6.5f;
constexpr float kThresholdLow = 2.3f;

// The most pyramid levels a run ever has.
constexpr int kMaxLevels = 10;

}  // namespace quorva
