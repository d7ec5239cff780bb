/*
 * Groups the frames that can NOT form or could not be judged into shots and writes a one-line
 * summary for each. film_shots walks the records in frame order and extends the current shot while
 * the next frame follows it with the same outcome. summary_of then gives each of the shot's codes
 * with its worst value over the shot's frames.
 */
#include "report/film_shots.h"

#include <cmath>
#include <cstdio>

#include "report/finding_kinds.h"

namespace quorva {
namespace {

std::vector<std::string> codes_of(const FrameRecord& r) {
  std::vector<std::string> codes;
  for (const FrameFinding& f : r.findings) {
    // Near misses are left out, so they neither split a shot nor appear in its summary.
    if (!f.near_miss) codes.push_back(f.code);
  }
  return codes;
}

std::string summary_of(const Shot& shot, const std::vector<const FrameRecord*>& frames) {
  std::string text = shot.first == shot.last
                         ? "frame " + std::to_string(shot.first)
                         : "frames " + std::to_string(shot.first) + "\u2013" + std::to_string(shot.last);
  if (shot.failed) return text + ": could not be judged (" + frames.front()->error + ")";
  std::string findings;
  for (const std::string& code : shot.codes) {
    double worst = 0;
    for (const FrameRecord* r : frames) {
      for (const FrameFinding& f : r->findings) {
        // The worst value starts at 0, so values below zero print as 0.
        if (f.code == code) worst = std::fmax(worst, f.worst);
      }
    }
    findings +=
        (findings.empty() ? "" : "; ") + finding_kind(code).name + ", up to " + value_text(code, worst);
  }
  // A failing shot with no codes is summed up as just "can NOT form".
  return text + ": " + (findings.empty() ? std::string("can NOT form") : findings);
}

}  // namespace

std::string value_text(const std::string& code, double value) {
  const std::string unit = finding_kind(code).unit;
  char text[32];
  // Degrees keep one decimal, e.g. 2.34 gives "2.3°"; other units round to whole numbers, e.g.
  // 30.6 ΔE gives "31 ΔE", and a code with no unit gets no space.
  if (unit == "\u00b0") {
    std::snprintf(text, sizeof text, "%.1f\u00b0", value);
  } else {
    std::snprintf(text, sizeof text, "%.0f%s%s", value, unit.empty() ? "" : " ", unit.c_str());
  }
  return text;
}

std::vector<Shot> film_shots(const std::vector<const FrameRecord*>& sorted) {
  std::vector<Shot> shots;
  std::vector<const FrameRecord*> members;
  const auto close = [&]() {
    if (members.empty()) return;
    shots.back().summary = summary_of(shots.back(), members);
    members.clear();
  };
  for (const FrameRecord* r : sorted) {
    // A frame that can form ends the current shot without joining any.
    if (r->can_form()) {
      close();
      continue;
    }
    const std::vector<std::string> codes = codes_of(*r);
    // Example: 1005 and 1006 with the same codes, in the same order, form one shot; 1008 starts
    // another because 1007 is missing, as a change in codes or, for unjudged frames, in their
    // error would.
    const bool continues = !members.empty() && r->frame == shots.back().last + 1 &&
                           r->failed() == shots.back().failed && codes == shots.back().codes &&
                           (!r->failed() || r->error == members.front()->error);
    if (!continues) {
      close();
      shots.push_back({r->frame, r->frame, r->failed(), codes, ""});
    }
    shots.back().last = r->frame;
    members.push_back(r);
  }
  close();
  return shots;
}

}  // namespace quorva
