// What a film's report knows of each judged pair: its verdict, its counts, its findings summed up by kind,
// and the files drawn for it. Kept one JSON line a pair in the report's folder (frames.jsonl), so that an
// interrupted run's report can be continued.
#pragma once

#include <string>
#include <vector>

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
