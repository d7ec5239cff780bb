/*
 * Opens the requested map and JSON outputs up front, holds the findings and both float images
 * handed over by keep, and at write builds the map and the JSON from them and commits each file.
 * The calls go open, keep, write: write reads only what keep stored and the outputs that open
 * created.
 */
#include "report/findings_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "report/findings_json.h"
#include "report/map_findings.h"
#include "report/map_module.h"
#include "report/verdict_summary.h"

namespace quorva {

bool FindingsReport::open(const std::string& json_path, const std::string& map_path, std::string& error) {
  if (!map_path.empty()) {
    map_ = std::make_unique<OutputFile>();
    map_path_ = map_path;
    if (!map_->open(map_path, error)) return false;
  }
  if (!json_path.empty()) {
    json_ = std::make_unique<OutputFile>();
    if (!json_->open(json_path, error)) return false;
  }
  // Standard output is taken for the report only once every file could be opened: everything else the
  // program prints there goes nowhere.
  if (json_path == "-") {
    std::fflush(stdout);
    // Flushing first sends whatever was already printed to the real standard output before the
    // stream is pointed at /dev/null.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
      error = std::string("cannot set the text report aside: ") + std::strerror(errno);
      return false;
    }
  }
  return true;
}

void FindingsReport::keep(Findings findings, std::vector<float> first, std::vector<float> second) {
  findings_ = std::move(findings);
  first_ = std::move(first);
  second_ = std::move(second);
}

bool FindingsReport::write(const RunContext& run, std::string& error) {
  if (map_) {
    const ParallaxReport* parallax = run.parallax;
    // The map's findings are the checks', plus the QC pass's when --qc was given, and the verdict
    // is summarised from that same list, so the banner and the outlines agree.
    std::vector<MapFinding> found = check_findings(findings_, parallax);
    if (run.qc != nullptr) append_qc_findings(*run.qc, run.width, run.height, found);
    const VerdictSummary verdict =
        summarise_verdict(findings_, parallax ? &parallax->findings : nullptr, found, run.qc);
    MapRequest request;
    request.findings = &findings_;
    request.first = first_.data();
    request.second = second_.data();
    request.parallax = parallax;
    request.verdict = &verdict;
    request.found = &found;
    MapPictures pictures;
    std::string why;
    // A drawing failure returns before the map file is committed.
    if (!draw_map_pngs(request, pictures, why)) {
      error = "cannot write '" + map_path_ + "': " + why;
      return false;
    }
    if (!map_->write_and_commit(pictures.map, error)) return false;
  }
  if (json_) {
    // One line ending in a newline, the same shape as a batch line.
    if (!json_->write_and_commit(findings_json(findings_, run).dump() + "\n", error)) return false;
  }
  return true;
}

}  // namespace quorva
