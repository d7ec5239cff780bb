// A pair judged as a whole: the two eyes as the user gave them and the conditions they are seen in, in; the
// verdict and everything that decided it, out. Every front end (the program's single run, its batches,
// Python) judges through Session::judge, so that a pair gets one answer however it is judged: the window and
// memory rules, the matching of the views, the QC pass, the turn to portrait and the verdict are here once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quorvagpu/colour_image.h"
#include "quorvagpu/findings.h"
#include "quorvagpu/parallax.h"
#include "quorvagpu/quorvagpu.h"
#include "quorvagpu/status.h"
#include "quorvagpu/stereo_qc.h"
#include "quorvagpu/transform_mode.h"
#include "quorvagpu/viewing_geometry.h"

namespace quorva {

enum class ParallaxMode {
  kNone,        // the eyes are compared at the same pixel positions
  kCompensate,  // the second eye is matched to the first before the checks
};

struct ParallaxConditions {
  ParallaxMode mode = ParallaxMode::kNone;
  float comfort_degrees = 1.0f;  // comfortable parallax each side of the screen plane
  bool qc = false;               // the stereo QC pass beside the checks (in the compensated mode only)
};

// How a pair is seen and judged.
struct JudgementConditions {
  int Sampe_rate = 2;
  float Highest_Lum = 160.0f;  // cd/m²
  int Display_Resolution = 1280;
  float Ratio = 1.0f;
  ParallaxConditions parallax;
  TransformMode mode = TransformMode::exact;
};

// What the checks keep beyond the verdict.
enum class Keeping {
  kVerdict,     // the counts: a batch's line
  kReasons,     // and what decided, for the text report's reasons
  kEverything,  // every window's findings and the planes: a report, a map, Python
};

// The checks' options under `conditions`: every judgement runs with the method's fixed thresholds.
inline CheckOptions check_options(const JudgementConditions& conditions, Keeping keeping) {
  CheckOptions options;
  options.Highest_Lum = conditions.Highest_Lum;
  options.Sampe_rate = conditions.Sampe_rate;
  options.transform = conditions.mode;
  options.gather = keeping == Keeping::kEverything;
  options.explain = keeping == Keeping::kReasons;
  return options;
}

// The matching's settings from the viewing conditions: the comfortable range in pixels
// (tan(comfort) · Display_Resolution · Ratio), a search twice as wide (within the image width), and the
// analysis window for the findings.
QUORVAGPU_API ParallaxSettings parallax_settings(const JudgementConditions& conditions, int windowsize,
                                                 int width);

// What the matching of the views found, with the settings it was done with. The matching ran on the pair as
// the user gave it, so its windows and its disparity plane are in the user's frame.
struct ParallaxReport {
  float comfort_degrees = 0;           // as asked
  double viewing_distance_pixels = 0;  // Display_Resolution · Ratio: turns pixels into degrees
  ParallaxSettings settings;           // the comfortable range in pixels and the search range
  ParallaxFindings findings;
};

// Whether the matching's findings alone make the pair one that cannot be fused.
inline bool parallax_fails(const ParallaxFindings& findings) {
  return !findings.excessive.empty() || !findings.vertical.empty();
}

// The verdict: the checks' findings, and the matching's (`parallax`, null when the views were not
// compensated). Every report and every front end decides it here.
inline bool pair_can_form(const Findings& findings, const ParallaxFindings* parallax) {
  return findings.can_form() && !(parallax != nullptr && parallax_fails(*parallax));
}

struct Judgement {
  int width = 0;  // of the eyes as given
  int height = 0;
  Findings findings;                       // of the checks, in portrait
  std::optional<ParallaxReport> parallax;  // in the compensated mode
  std::optional<StereoQc> qc;              // with the QC pass

  const ParallaxReport* parallax_report() const { return parallax ? &*parallax : nullptr; }
  const StereoQc* qc_report() const { return qc ? &*qc : nullptr; }
  bool can_form() const { return pair_can_form(findings, parallax ? &parallax->findings : nullptr); }
};

// What a caller is told as a judgement goes, in this order; each is told only when its step is taken. A
// caller that prints a report as it goes, or writes the disparity map as soon as it is there, derives from
// it.
class JudgementSteps {
 public:
  virtual ~JudgementSteps() = default;
  // The pair will be judged in portrait, clos × rows pixels.
  virtual void portrait(int /*clos*/, int /*rows*/) {}
  // The workspace is ready for the window of `geometry`; the views are not matched yet.
  virtual void prepared(const ViewingGeometry& /*geometry*/) {}
  // The views are matched; a failure the caller returns ends the judgement with it.
  virtual Status matched(const ParallaxReport& /*report*/) { return {}; }
  virtual void qc_assessed(const StereoQc& /*qc*/) {}
  // The checks begin.
  virtual void checking(const ViewingGeometry& /*geometry*/) {}
};

// Refused (the status says `refused`) when no pair of width × height pixels (as given) can be judged under
// `conditions`: the analysis window is below the smallest a contour can be compared in, or larger than the
// images.
QUORVAGPU_API Status admit_window(std::int64_t width, std::int64_t height,
                                  const JudgementConditions& conditions);

// Bytes the judgement of eyes of width × height pixels under `conditions` takes beside the two eyes: the
// library's workspace (into which a landscape pair is turned), each window position's mean colour difference
// and flag, and in the compensated mode the view matcher and its copies of the eyes, with the QC pass's
// images. It never wraps: a window no workspace can hold counts as more than any machine has; it grows with
// the width and the height.
QUORVAGPU_API std::uint64_t judgement_memory_bytes(std::int64_t width, std::int64_t height,
                                                   const JudgementConditions& conditions);

// Bytes this process can still take: the least of what its address-space limit leaves, what its control
// group's memory limit leaves and the machine's available memory; nothing when none of them is known.
QUORVAGPU_API std::optional<std::uint64_t> available_memory();

// Ok when `needed` bytes for judging width × height pixels are available (or that cannot be known);
// otherwise a failure that says how much is needed and how much there is.
QUORVAGPU_API Status memory_for_pair(std::int64_t width, std::int64_t height, std::uint64_t needed);

// "20.1 GB", "312 MB": one decimal from a gigabyte on, whole megabytes below.
QUORVAGPU_API std::string byte_text(std::uint64_t bytes);

}  // namespace quorva
