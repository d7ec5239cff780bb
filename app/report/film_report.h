// A film's report (--report DIR on a batch): index.html, frames.jsonl and frames/ in DIR. Every judged pair
// adds its record to frames.jsonl at once and, when it can NOT form (or with --map-all), its map, a
// thumbnail and its JSON report to frames/; the page is written anew as the run goes (at most once a
// second) and at its end, so that an interrupted run leaves a report of what was judged, and a resumed run
// continues it. Only these names are ever written in DIR.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "report/film_frames.h"
#include "report/film_page.h"
#include "report/findings_json.h"
#include "report/output_file.h"
#include "report/verdict_summary.h"

namespace quorva {

// One judged pair, as the report takes it: `error` empty after a verdict, and then the findings (gathered
// in full) and the float colour images judged, as the user gave them.
struct FrameInput {
  long frame = 0;
  RunContext run;          // the paths, the user's image size and the conditions
  std::string conditions;  // those conditions as options, for --resume to compare
  std::string error;
  const Findings* findings = nullptr;
  const float* first = nullptr;
  const float* second = nullptr;
  double seconds = 0;
};

class FilmReport {
 public:
  FilmReport() = default;
  FilmReport(const FilmReport&) = delete;
  FilmReport& operator=(const FilmReport&) = delete;

  // Checks a record of a judged pair already in the report; false, with `error` saying why, refuses to
  // continue the report.
  using RecordCheck = std::function<bool(const FrameRecord& record, std::string& error)>;

  // Creates DIR when it does not exist (its parent must), and begins the report, or with `resume`
  // continues the one there, once `check` has passed every record it holds. Refuses a DIR whose index.html
  // QUORVA did not write. `error` says why not; nothing is written then.
  bool open(const std::string& dir, bool resume, bool map_all, FilmRun run, const RecordCheck& check,
            std::string& error);

  // The pairs the report holds already (after open with `resume`).
  const std::vector<FrameRecord>& records() const { return records_; }

  // Adds a judged pair: its files, its record and, when a second has passed, the page.
  bool add(const FrameInput& input, std::string& error);

  // Writes the page of a run that has ended.
  bool finish(std::string& error);

 private:
  bool write_page(bool finished, std::string& error);
  bool draw_frame(const FrameInput& input, const std::vector<MapFinding>& found,
                  const VerdictSummary& verdict, FrameRecord& record, std::string& error);

  std::string dir_;
  bool map_all_ = false;
  FilmRun run_;
  OutputFile records_file_;  // frames.jsonl, growing in place record by record
  std::vector<FrameRecord> records_;
  std::chrono::steady_clock::time_point page_written_;
};

// The time now, as the report writes it: "2026-12-12 23:40:07 UTC".
std::string utc_now();

}  // namespace quorva
