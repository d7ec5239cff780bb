// The page of a film's report: one self-contained index.html (its style and script inside it, nothing
// fetched from anywhere) that shows the run's conditions, a timeline of the frames drawn as SVG (the
// verdict band, and the colour and contour counts), the shots, and a table of the frames, sortable and
// filterable by verdict and finding, with each failing frame's map as a thumbnail linking to the map and
// its JSON.
#pragma once

#include <string>
#include <vector>

#include "quorvagpu/stereo_qc.h"
#include "report/film_frames.h"

namespace quorva {

// What the page says of the run.
struct FilmRun {
  std::string version;
  std::string started;               // when the report was begun, UTC
  std::vector<std::string> resumed;  // when it was continued
  std::string command;               // the command line
  std::string conditions;            // the viewing conditions and mode
  bool qc = false;                   // --qc: the QC's measures are plotted against `limits`
  QcLimits limits;
};

// The page for records sorted by frame; `updated` is the time it is written, `finished` whether the run
// has ended (an unfinished page says that it is being written).
std::string film_report_page(const FilmRun& run, const std::vector<const FrameRecord*>& sorted,
                             const std::string& updated, bool finished);

// Text as HTML shows it, in an element or an attribute.
std::string html_escape(const std::string& text);

}  // namespace quorva
