// Stereo QC beside the method's verdict: what a stereographer checks and corrects, measured from the
// matching of the two views and given as findings in plain words, each with where, which eye, how much and
// the correction. Everything is the second eye relative to the first, in the pixels of the images as the
// user gave them (rows are the eyes' horizontal). The verdict of the checks is never changed by it.
#pragma once

#include <array>
#include <atomic>
#include <limits>
#include <string>
#include <vector>

#include "quorvagpu/findings.h"
#include "quorvagpu/parallax.h"

namespace quorva {

// A measure's two levels: beyond `warning` it is worth a look, beyond `fault` it must be corrected. A level
// of infinity is never reached.
struct QcLevels {
  double warning = 0;
  double fault = 0;
};

// Every measure the findings compare with a limit. Positions are visual angles (degrees), so that the
// limits follow the viewing conditions; the rest are ratios, shares and 8-bit levels.
struct QcLimits {
  QcLevels vertical_offset_degrees{0.05, 0.2};   // the second eye's content higher or lower
  QcLevels rotation_degrees{0.2, 0.5};           // about the image centre
  QcLevels scale_percent{0.5, 1.5};              // size of the second eye over the first, − 1
  QcLevels colour_percent{3, 6};                 // a channel's mean ratio against the brightness ratio, − 1
  QcLevels brightness_percent{4, 10};            // mean luminance of the second eye over the first, − 1
  QcLevels sharpness_loss_percent{30, 60};       // high-frequency energy the softer eye lacks
  QcLevels one_eye_contrast{40, 80};             // levels (0–255) of a mark one eye alone shows
  QcLevels window_violation_degrees{0.05, 0.3};  // content nearer than the screen, cut by a side edge
  QcLevels nearest_parallax_degrees{1.0, 2.0};   // the 2nd percentile before the screen
  QcLevels farthest_parallax_degrees{1.0, 2.0};  // the 98th percentile behind the screen
  QcLevels unreliable_share{0.10, std::numeric_limits<double>::infinity()};  // textured, matched unreliably
  QcLevels swapped_evidence{0.65, 0.8};  // share of occlusions that say the eyes are swapped
};

// One row of the documented table: a measure's name in a --qc-limits file, its unit and where its levels
// are kept.
struct QcLimitEntry {
  const char* name;
  const char* unit;
  QcLevels QcLimits::*levels;
};
QUORVAGPU_API const std::vector<QcLimitEntry>& qc_limit_table();

enum class QcSeverity { kWarning, kFault };
enum class QcEye { kFirst, kSecond, kBoth };

struct QcRegion {
  int x = 0;  // left column, top row, width and height in the user's first image
  int y = 0;
  int width = 0;
  int height = 0;
};

struct QcFinding {
  std::string code;  // vertical_misalignment, rotation, scale_mismatch, colour_mismatch, …
  QcSeverity severity = QcSeverity::kWarning;
  QcEye eye = QcEye::kBoth;
  std::string message;     // plain words: what, where, how much
  double value = 0;        // the measure, in the unit of its limit
  double limit = 0;        // the level it passed (the fault level for a fault)
  std::string correction;  // what would fix it
  std::vector<QcRegion> regions;
  std::string term;  // the QC vocabulary's term, empty where none is known
};

struct QcGeometry {
  bool measured = false;          // false when too few points matched for a fit
  double vertical_offset_px = 0;  // at the image centre; positive: the second eye sees the content lower
  double rotation_deg = 0;        // positive: the second eye is turned counter-clockwise
  double scale = 1;               // the second eye's size over the first's
  double residual_px = 0;         // root mean square of the fit's vertical residuals
};

struct QcParallax {
  bool measured = false;
  double p2_px = 0;  // percentiles of the matched points' horizontal parallax, x_second − x_first
  double p50_px = 0;
  double p98_px = 0;
  double p2_deg = 0;
  double p50_deg = 0;
  double p98_deg = 0;
  double convergence_shift_px = 0;  // moving the second eye right by this centres the range on the screen
};

struct QcColour {
  bool measured = false;
  std::array<double, 3> gain{1, 1, 1};  // second = gain · first + offset, per channel (red, green, blue)
  std::array<double, 3> offset{0, 0, 0};
  double brightness_ratio = 1;                // mean luminance of the second eye over the first
  std::array<double, 3> first_mean{0, 0, 0};  // the first eye's mean level where the colour was measured
};

// How far the second eye's colour departs from its brightness: each channel's change at the level where it
// was measured against the change of the brightness, in percent; the channel furthest off, signed (positive:
// stronger), with its index (0 red, 1 green, 2 blue) in `channel` when given.
QUORVAGPU_API double colour_departure_percent(const QcColour& colour, int* channel = nullptr);

struct StereoQc {
  double reliable_share = 0;  // of the first eye's pixels the view matcher matched reliably
  int textured_points = 0;    // well-textured points matched in both eyes and consistent with the geometry
  QcGeometry geometry;
  QcParallax parallax;
  QcColour colour;
  bool sharpness_measured = false;
  double sharpness_ratio = 1;  // high-frequency energy of the second eye over the first's
  std::vector<QcFinding> findings;

  // "pass", "warnings" or "faults": the worst finding.
  QUORVAGPU_API const char* status() const;
};

// What the QC pass is told of the viewing: the distance turns pixels into visual angles.
struct QcViewing {
  double distance_pixels = 0;  // Display_Resolution · Ratio
};

// Measures the pair and lists its findings. `first` and `second` are the user's images (width × height, three
// floats per pixel on 0–255), `matching` what the view matcher found for them with `settings`. Fails only
// when device memory or a launch failed, or when `*stop` became true: it is read before every kernel launch,
// as a Session reads its stop flag, and the status then says `stopped`.
QUORVAGPU_API Status assess_stereo_qc(const float* first, const float* second, int width, int height,
                                      const ParallaxFindings& matching, const ParallaxSettings& settings,
                                      const QcViewing& viewing, const QcLimits& limits, StereoQc& qc,
                                      const std::atomic<bool>* stop = nullptr);

}  // namespace quorva
