/*
 * Turns the checks' findings into the words of a verdict summary. summarise_verdict picks the
 * deciding finding in a fixed order (colour, contour, excessive parallax, vertical misalignment)
 * and takes the verdict from pair_can_form. It phrases the deciding finding with its count, then
 * tallies the other drawn findings by kind into `also` and, when a QC pass is given, the QC's
 * findings into `qc`. Kinds are named through finding_kind, and counted() gives each count its
 * singular or plural word.
 */
#include "report/verdict_summary.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "quorvagpu/judgement.h"
#include "report/finding_kinds.h"

namespace quorva {

// Only exactly 1 takes the singular: 0 gives "0 windows", 1 gives "1 window", 3 gives "3 windows".
std::string counted(long n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The first source with anything in it wins, so a colour finding decides even when contours or
// parallax also fail. The two parallax kinds are looked at only when the matching ran (parallax
// non-null).
std::string deciding_code(const Findings& f, const ParallaxFindings* parallax) {
  if (f.lumcolor.count > 0) return "colour";
  if (f.contour.count > 0) return "contour";
  if (parallax != nullptr && !parallax->excessive.empty()) return "parallax";
  if (parallax != nullptr && !parallax->vertical.empty()) return "vertical";
  return "";
}

namespace {

// For colour, it counts the drawn findings with code "colour" and takes their largest value: two
// areas of 27.4 and 31.2 against a threshold of 25 give "2 areas differ by more than 25 ΔE (up to
// 31)". With none drawn, it falls back to the check's own window count. An empty code gives the
// passing sentence, qualified when the matching's repetitive list is not empty.
std::string decision(const std::string& code, const Findings& f, const ParallaxFindings* parallax,
                     const std::vector<MapFinding>& found) {
  if (code == "colour") {
    long areas = 0;
    double worst = 0;
    for (const MapFinding& m : found) {
      if (m.code != "colour") continue;
      ++areas;
      worst = std::fmax(worst, m.value);
    }
    // The threshold is shown rounded to a whole number, as the worst value is below.
    const std::string limit = std::to_string(std::lround(f.lumcolor.threshold)) + " ΔE";
    if (areas == 0) {
      return "decided by the colour check: " + counted(f.lumcolor.count, "window differs", "windows differ") +
             " by more than " + limit;
    }
    return "decided by the colour check: " + counted(areas, "area differs", "areas differ") +
           " by more than " + limit + " (up to " + std::to_string(std::lround(worst)) + ")";
  }
  if (code == "contour") {
    return "decided by the contour check: contours that one eye alone shows, in " +
           counted(f.contour.count, "window", "windows");
  }
  // parallax is non-null here, because deciding_code returns "parallax" or "vertical" only when it
  // is.
  if (code == "parallax") {
    return "decided by the matching: excessive parallax in " +
           counted(static_cast<long>(parallax->excessive.size()), "window", "windows");
  }
  if (code == "vertical") {
    return "decided by the matching: vertical misalignment in " +
           counted(static_cast<long>(parallax->vertical.size()), "window", "windows");
  }
  if (parallax == nullptr) return "both checks pass";
  return parallax->repetitive.empty()
             ? "both checks pass, and the parallax stays within the comfortable range"
             : "both checks pass, and the parallax stays within the comfortable range where the matching "
               "could "
               "judge it";
}

// Adds one of `code` to `kinds`: each kind once, in the order first found, with how many.
void count_kind(const std::string& code, std::vector<std::pair<std::string, long>>& kinds) {
  // A linear search keeps the kinds in the order they were first met, which is the order they are
  // printed in.
  auto it = std::find_if(kinds.begin(), kinds.end(), [&code](const auto& k) { return k.first == code; });
  if (it == kinds.end()) {
    kinds.emplace_back(code, 1);
  } else {
    ++it->second;
  }
}

// The QC's findings by name, faults first, each kind once with how many: "stereo QC faults: cut by the frame
// edge (2); warnings: one eye only (dust, flare, scratch)", or "stereo QC: pass".
std::string qc_summary(const StereoQc& qc) {
  std::string line;
  // Faults are gathered before warnings, so faults always come first on the line. "stereo QC "
  // goes only before the first group that has entries, and "; " goes before the second.
  for (const QcSeverity severity : {QcSeverity::kFault, QcSeverity::kWarning}) {
    std::vector<std::pair<std::string, long>> kinds;
    for (const QcFinding& q : qc.findings) {
      if (q.severity == severity) count_kind(q.code, kinds);
    }
    if (kinds.empty()) continue;
    line += std::string(line.empty() ? "stereo QC " : "; ") +
            (severity == QcSeverity::kFault ? "faults: " : "warnings: ");
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      line += (i == 0 ? "" : ", ") + finding_kind(kinds[i].first).name;
      if (kinds[i].second > 1) line += " (" + std::to_string(kinds[i].second) + ")";
    }
  }
  // With no faults and no warnings, the line is the QC's own status.
  return line.empty() ? std::string("stereo QC: ") + qc.status() : line;
}

}  // namespace

VerdictSummary summarise_verdict(const Findings& findings, const ParallaxFindings* parallax,
                                 const std::vector<MapFinding>& found, const StereoQc* qc) {
  VerdictSummary summary;
  // The code is taken apart from can_form so that the deciding kind can be left out of `also`
  // below.
  const std::string code = deciding_code(findings, parallax);
  summary.can_form = pair_can_form(findings, parallax);
  summary.verdict =
      summary.can_form ? "can form a comfortable single vision" : "can NOT form a comfortable single vision";
  summary.decided_by = decision(code, findings, parallax, found);
  // Every other kind found, with how many, in the order of the list.
  std::vector<std::pair<std::string, long>> others;
  // A kind is left out of `also` when any QC finding carries the same code, since qc_summary names
  // it. Without a QC pass, nothing is left out.
  const auto from_qc = [qc](const std::string& kind) {
    return qc != nullptr && std::any_of(qc->findings.begin(), qc->findings.end(),
                                        [&kind](const QcFinding& q) { return q.code == kind; });
  };
  for (const MapFinding& m : found) {
    // The deciding kind is skipped as well, because decided_by already names it.
    if (m.code != code && !from_qc(m.code)) count_kind(m.code, others);
  }
  for (const auto& [other, n] : others) {
    summary.also +=
        (summary.also.empty() ? "also: " : "; ") + finding_kind(other).name + " (" + std::to_string(n) + ")";
  }
  if (qc != nullptr) summary.qc = qc_summary(*qc);
  return summary;
}

}  // namespace quorva
