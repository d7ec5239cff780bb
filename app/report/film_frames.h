// What a film's report knows of each judged pair: its verdict, its counts, its findings summed up by kind,
// and the files drawn for it. Kept one JSON line a pair in the report's folder (frames.jsonl), so that an
// interrupted run's report can be continued.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "quorvagpu/stereo_qc.h"
#include "report/map_findings.h"

namespace quorva {

// All findings of one kind in a frame: how many, the worst value and its tag.
struct FrameFinding {
  std::string code;
  int count = 0;
  double worst = 0;
  std::string label;  // the worst one's tag: "colour +31 ΔE"
  bool near_miss = false;
};

// With --qc: the QC's status and the measures the report plots over the film, NaN where the pass could not
// measure one. Positions are angles of view, as the QC's limits are.
struct FrameQc {
  std::string status;  // "pass", "warnings" or "faults"; empty without --qc
  double vertical_offset_deg = kNotMeasured;
  double rotation_deg = kNotMeasured;
  double scale_percent = kNotMeasured;       // (the second eye's size over the first's − 1) · 100
  double brightness_percent = kNotMeasured;  // (the brightness ratio − 1) · 100
  double colour_percent = kNotMeasured;      // colour_departure_percent
  double nearest_deg = kNotMeasured;         // the parallax's 2nd percentile, negative before the screen
  double farthest_deg = kNotMeasured;        // its 98th percentile
  static constexpr double kNotMeasured = std::numeric_limits<double>::quiet_NaN();
};

// The QC's status and measures of a frame seen from `viewing_distance_pixels`.
FrameQc frame_qc(const StereoQc& qc, double viewing_distance_pixels);

// Adds to the findings of a frame (from summarise_findings) the QC's findings that no drawn finding holds:
// those of the whole picture, such as a rotation or a colour grade.
void add_unplaced_qc_findings(const StereoQc& qc, std::vector<FrameFinding>& findings);

struct FrameRecord {
  long frame = 0;
  std::string left;
  std::string right;
  std::string verdict;  // "can form", "can NOT form", or empty when the pair could not be judged
  std::string error;    // why not
  std::string decided_by;
  std::string
      conditions;  // the viewing conditions it was judged under, as options: "-s 2 -l 160 -d 1280 -r 1"
  int colour_count = 0;
  int contour_count = 0;
  double seconds = 0;
  std::vector<FrameFinding> findings;
  FrameQc qc;
  std::string map;  // files in the report's folder, relative to it; empty when none was drawn
  std::string thumbnail;
  std::string json;

  bool failed() const { return verdict.empty(); }
  bool can_form() const { return verdict == "can form"; }
  // Whether the frame has a finding of `code` (near misses included).
  bool has(const std::string& code) const;
};

// The frame's findings summed up by kind, in the order they first appear.
std::vector<FrameFinding> summarise_findings(const std::vector<MapFinding>& found);

// The record as one JSON line (with its line break), and read back; false when the line is not one.
std::string record_line(const FrameRecord& record);
bool read_record_line(const std::string& line, FrameRecord& record);

}  // namespace quorva
