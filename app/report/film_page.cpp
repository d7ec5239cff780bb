/*
 * Builds the film's report as one HTML page with its style and script embedded: the totals, the
 * run's details, an SVG timeline of verdicts and check counts, QC rows when --qc was used, the
 * shots, the filter controls and a table with one row per frame. Frames are placed on the
 * timelines by their index in `sorted`, not by frame number, so gaps in the numbering take no
 * space. Text that comes from records or from the run goes through html_escape before it reaches
 * the page.
 */
#include "report/film_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/film_page_assets.h"
#include "report/film_shots.h"
#include "report/finding_kinds.h"

namespace quorva {
namespace {

// The timeline's drawing area, in the SVG's own units.
constexpr double kWidth = 1000;
// All frames share the 920 units from kLeft to kRight. The verdict band spans 8 to 34, and the
// counts are plotted between 50 and 186.
constexpr double kLeft = 70;
constexpr double kRight = 990;
constexpr double kBandTop = 8;
constexpr double kBandHeight = 26;
constexpr double kPlotTop = 50;
constexpr double kPlotBottom = 186;
constexpr double kHeight = 206;

std::string fixed(double value, int decimals) {
  char text[32];
  // "%.*f" takes the number of decimals as an argument: fixed(3.14159, 2) gives "3.14", and
  // fixed(2.5, 0) rounds to "2".
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

const char* verdict_class(const FrameRecord& r) {
  // failed() is tested first, because a failed frame's verdict is empty and so would also fail
  // can_form().
  return r.failed() ? "failed" : r.can_form() ? "can-form" : "cannot-form";
}

std::string verdict_words(const FrameRecord& r) { return r.failed() ? "could not be judged" : r.verdict; }

// A count on the plot's scale: log10(1 + count) of log10(1 + the largest), so that a few windows show
// beside thousands.
double plot_y(int count, double top_log) {
  // With a largest count of 999, top_log is 3. A count of 9 then lands at 186 − 136·1/3 ≈ 140.7, a
  // count of 0 lands at the bottom (186), and 999 lands at the top (50).
  return kPlotBottom - (kPlotBottom - kPlotTop) * std::log10(1.0 + count) / top_log;
}

std::string timeline(const std::vector<const FrameRecord*>& frames) {
  const std::size_t n = frames.size();
  // The width is shared equally among the frames; with 460 frames, each mark is 2 units wide. The
  // max with 1 keeps an empty list from dividing by zero.
  const double step = (kRight - kLeft) / static_cast<double>(std::max<std::size_t>(n, 1));
  // largest starts at 1, so top_log is at least log10(2) and plot_y never divides by zero.
  int largest = 1;
  for (const FrameRecord* r : frames) largest = std::max({largest, r->colour_count, r->contour_count});
  const double top_log = std::log10(1.0 + largest);
  std::string svg = "<svg id=\"timeline\" viewBox=\"0 0 " + fixed(kWidth, 0) + " " + fixed(kHeight, 0) +
                    "\" role=\"img\" aria-label=\"timeline of the frames\">\n";
  svg += "<text x=\"4\" y=\"" + fixed(kBandTop + 17, 0) + "\">verdict</text>\n";
  // Grid lines fall at 0 (drawn when grid is 1), then at 10, 100 and so on, up to 10^6. With a
  // largest count of 250, the lines are 0, 10 and 100; at 1000 the loop still enters but breaks,
  // since 1000 is above 250.
  for (int grid = 1; grid <= largest * 10 && grid <= 1000000; grid *= 10) {
    const double count = grid == 1 ? 0 : grid;
    const double y = plot_y(static_cast<int>(count), top_log);
    if (count > largest) break;
    svg += "<line class=\"grid\" x1=\"" + fixed(kLeft, 0) + "\" x2=\"" + fixed(kRight, 0) + "\" y1=\"" +
           fixed(y, 1) + "\" y2=\"" + fixed(y, 1) + "\"/><text x=\"4\" y=\"" + fixed(y + 4, 1) + "\">" +
           fixed(count, 0) + "</text>\n";
  }
  for (std::size_t i = 0; i < n; ++i) {
    const FrameRecord& r = *frames[i];
    svg += "<a href=\"#f" + std::to_string(r.frame) + "\"><rect class=\"mark " + verdict_class(r) +
           "\" data-frame=\"" + std::to_string(r.frame) + "\" x=\"" +
           fixed(kLeft + step * static_cast<double>(i), 2) + "\" y=\"" + fixed(kBandTop, 0) + "\" width=\"" +
           fixed(std::max(step - (step > 3 ? 1 : 0), 0.5), 2) + "\" height=\"" + fixed(kBandHeight, 0) +
           "\"><title>frame " + std::to_string(r.frame) + ": " + html_escape(verdict_words(r)) +
           "</title></rect></a>\n";
  }
  // The counts, one point per judged frame at the middle of its mark.
  const auto series = [&](const char* code, int FrameRecord::*count) {
    std::string points;
    for (std::size_t i = 0; i < n; ++i) {
      // Failed frames have no counts, so they add no point and the line joins straight across
      // them.
      if (frames[i]->failed()) continue;
      points += fixed(kLeft + step * (static_cast<double>(i) + 0.5), 2) + "," +
                fixed(plot_y(frames[i]->*count, top_log), 2) + " ";
    }
    return "<polyline class=\"series\" data-series=\"" + std::string(code) + "\" stroke=\"" +
           css_colour(finding_kind(code).rgb) + "\" points=\"" + points + "\"/>\n";
  };
  svg += series("colour", &FrameRecord::colour_count);
  svg += series("contour", &FrameRecord::contour_count);
  // Frame numbers label the two ends only when there is at least one frame.
  if (n > 0) {
    svg += "<text x=\"" + fixed(kLeft, 0) + "\" y=\"" + fixed(kHeight - 4, 0) + "\">frame " +
           std::to_string(frames.front()->frame) + "</text><text x=\"" + fixed(kRight, 0) + "\" y=\"" +
           fixed(kHeight - 4, 0) + "\" text-anchor=\"end\">frame " + std::to_string(frames.back()->frame) +
           "</text>\n";
  }
  return svg + "</svg>\n";
}

// One of the QC's measures over the film: its values, one point per frame that has it, against its limits
// (each side of zero), on a scale that holds both.
struct QcSeries {
  const char* name;  // what is plotted, with its unit
  const char* key;   // data-series, for the page's tests and scripts
  double FrameQc::*value;
  QcLevels limits;
};

constexpr double kQcRowHeight = 64;
constexpr double kQcRowGap = 14;

std::string qc_row(const std::vector<const FrameRecord*>& frames, const QcSeries& series, double top) {
  const std::size_t n = frames.size();
  const double step = (kRight - kLeft) / static_cast<double>(std::max<std::size_t>(n, 1));
  // The scale starts at the fault level, or at the warning level when there is no finite fault
  // level. It then grows to the largest absolute value in the film and gets a 10% margin. With
  // fault 1.0 and values up to 1.5, extent is 1.65, and 1.5 plots 29.1 units above the middle.
  double extent = std::isfinite(series.limits.fault) ? series.limits.fault : series.limits.warning;
  for (const FrameRecord* r : frames) {
    const double v = r->qc.*series.value;
    if (std::isfinite(v)) extent = std::max(extent, std::fabs(v));
  }
  extent *= 1.1;
  const double middle = top + kQcRowHeight / 2;
  // +extent maps to the row's top and −extent to its bottom, so positive values rise.
  const auto y_of = [&](double v) { return middle - v / extent * (kQcRowHeight / 2); };
  std::string svg = "<text x=\"4\" y=\"" + fixed(top + 11, 1) + "\">" + series.name + "</text>\n";
  svg += "<line class=\"grid\" x1=\"" + fixed(kLeft, 0) + "\" x2=\"" + fixed(kRight, 0) + "\" y1=\"" +
         fixed(middle, 1) + "\" y2=\"" + fixed(middle, 1) + "\"/>\n";
  for (const auto& [level, css] : {std::pair<double, const char*>{series.limits.warning, "warning"},
                                   std::pair<double, const char*>{series.limits.fault, "fault"}}) {
    // A level that is not finite is taken as having no limit, and no line is drawn for it.
    if (!std::isfinite(level)) continue;
    for (const double side : {-level, level}) {
      svg += "<line class=\"limit " + std::string(css) + "\" x1=\"" + fixed(kLeft, 0) + "\" x2=\"" +
             fixed(kRight, 0) + "\" y1=\"" + fixed(y_of(side), 1) + "\" y2=\"" + fixed(y_of(side), 1) +
             "\"><title>" + css + " at " + fixed(side, 2) + "</title></line>\n";
    }
  }
  std::string points;
  for (std::size_t i = 0; i < n; ++i) {
    const double v = frames[i]->qc.*series.value;
    // Unmeasured frames give no point, so the polyline runs straight across them.
    if (!std::isfinite(v)) continue;
    points += fixed(kLeft + step * (static_cast<double>(i) + 0.5), 2) + "," + fixed(y_of(v), 2) + " ";
  }
  svg +=
      "<text x=\"4\" y=\"" + fixed(top + kQcRowHeight - 2, 1) + "\">\u00b1" + fixed(extent, 2) + "</text>\n";
  return svg + "<polyline class=\"series qc\" data-series=\"" + series.key + "\" points=\"" + points +
         "\"/>\n";
}

// The QC's main measures over the film, each in a row of its own against its warning and fault levels.
std::string qc_timeline(const std::vector<const FrameRecord*>& frames, const QcLimits& limits) {
  const QcSeries rows[] = {
      {"vertical offset (\u00b0)", "vertical_offset", &FrameQc::vertical_offset_deg,
       limits.vertical_offset_degrees},
      {"rotation (\u00b0)", "rotation", &FrameQc::rotation_deg, limits.rotation_degrees},
      {"scale (%)", "scale", &FrameQc::scale_percent, limits.scale_percent},
      {"colour (%)", "colour", &FrameQc::colour_percent, limits.colour_percent},
      {"brightness (%)", "brightness", &FrameQc::brightness_percent, limits.brightness_percent},
      {"nearest parallax (\u00b0)", "nearest", &FrameQc::nearest_deg, limits.nearest_parallax_degrees},
      {"farthest parallax (\u00b0)", "farthest", &FrameQc::farthest_deg, limits.farthest_parallax_degrees},
  };
  // Seven rows of 64 plus a 14-unit gap each, plus 10, give a height of 556.
  const double height = std::size(rows) * (kQcRowHeight + kQcRowGap) + 10;
  std::string svg = "<svg id=\"qc-timeline\" viewBox=\"0 0 " + fixed(kWidth, 0) + " " + fixed(height, 0) +
                    "\" role=\"img\" aria-label=\"the stereo QC's measures over the frames\">\n";
  double top = 6;
  for (const QcSeries& row : rows) {
    svg += qc_row(frames, row, top);
    top += kQcRowHeight + kQcRowGap;
  }
  return svg + "</svg>\n";
}

std::string tags(const FrameRecord& r) {
  std::string html;
  for (const FrameFinding& f : r.findings) {
    const FindingKind& kind = finding_kind(f.code);
    // Near misses get the extra "near" class. The count in brackets appears only when a kind was
    // found more than once.
    html += "<span class=\"tag" + std::string(f.near_miss ? " near" : "") +
            "\" style=\"color:" + css_colour(kind.rgb) + "\" title=\"" + html_escape(kind.name) + "\">" +
            html_escape(f.label) + (f.count > 1 ? " (" + std::to_string(f.count) + ")" : "") + "</span>";
  }
  return html;
}

std::string frame_row(const FrameRecord& r) {
  std::string codes;
  // The frame's finding codes are joined by spaces into data-findings.
  for (const FrameFinding& f : r.findings) codes += (codes.empty() ? "" : " ") + f.code;
  const std::string frame = std::to_string(r.frame);
  std::string row = "<tr id=\"f" + frame + "\" data-frame=\"" + frame + "\" data-verdict=\"" +
                    verdict_class(r) + "\" data-findings=\"" + html_escape(codes) + "\" data-colour=\"" +
                    std::to_string(r.colour_count) + "\" data-contour=\"" + std::to_string(r.contour_count) +
                    "\" data-seconds=\"" + fixed(r.seconds, 3) + "\">";
  row += "<td class=\"number\">" + frame + "</td>";
  row += "<td><span class=\"verdict " + std::string(verdict_class(r)) + "\">" +
         html_escape(verdict_words(r)) + "</span>";
  // decided_by is shown only under a "can NOT form" verdict, and the error only under a frame that
  // could not be judged.
  if (!r.failed() && !r.can_form()) row += "<br><small>" + html_escape(r.decided_by) + "</small>";
  if (r.failed()) row += "<br><small>" + html_escape(r.error) + "</small>";
  if (!r.qc.status.empty())
    row += "<br><small class=\"qc " + r.qc.status + "\">stereo QC: " + r.qc.status + "</small>";
  row += "</td><td>" + tags(r) + "</td>";
  // A frame that could not be judged has no counts, so its cells are left blank rather than
  // showing 0.
  const bool counted = !r.failed();
  row += "<td class=\"number\">" + (counted ? std::to_string(r.colour_count) : "") + "</td>";
  row += "<td class=\"number\">" + (counted ? std::to_string(r.contour_count) : "") + "</td>";
  row += "<td class=\"number\">" + fixed(r.seconds, 2) + "</td><td>";
  if (!r.thumbnail.empty()) {
    // The thumbnail links to the full map.
    row += "<a href=\"" + html_escape(r.map) + "\"><img class=\"thumb\" loading=\"lazy\" src=\"" +
           html_escape(r.thumbnail) + "\" alt=\"map of frame " + frame + "\"></a>";
  }
  if (!r.map.empty()) row += "<a href=\"" + html_escape(r.map) + "\">map</a> ";
  if (!r.json.empty()) row += "<a href=\"" + html_escape(r.json) + "\">JSON</a>";
  row += "</td><td><small>" + html_escape(r.left) + (r.right.empty() ? "" : "<br>" + html_escape(r.right)) +
         "</small></td></tr>\n";
  return row;
}

// Filter options list each finding code found anywhere in the film once, in the order it first
// appears.
std::string filters(const std::vector<const FrameRecord*>& frames) {
  std::vector<std::string> codes;
  for (const FrameRecord* r : frames) {
    for (const FrameFinding& f : r->findings) {
      if (std::find(codes.begin(), codes.end(), f.code) == codes.end()) codes.push_back(f.code);
    }
  }
  std::string html =
      "<div class=\"filters\"><label>verdict <select id=\"verdict-filter\"><option value=\"\">every "
      "verdict</option>"
      "<option value=\"can-form\">can form</option><option value=\"cannot-form\">can NOT form</option>"
      "<option value=\"failed\">could not be judged</option></select></label>"
      "<label>finding <select id=\"finding-filter\"><option value=\"\">any or none</option>";
  for (const std::string& code : codes) {
    html +=
        "<option value=\"" + html_escape(code) + "\">" + html_escape(finding_kind(code).name) + "</option>";
  }
  return html + "</select></label><span id=\"shown\"></span></div>\n";
}

}  // namespace

// The text is escaped byte by byte, so multibyte UTF-8 passes through unchanged: none of its bytes
// match these five ASCII characters. The result can sit in element content or in an attribute
// quoted with either quote mark without ending it.
std::string html_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string film_report_page(const FilmRun& run, const std::vector<const FrameRecord*>& sorted,
                             const std::string& updated, bool finished) {
  long can_form = 0, cannot = 0, failed = 0;
  // Each record adds to exactly one tally, and failed is tested first for the same reason as in
  // verdict_class.
  for (const FrameRecord* r : sorted) (r->failed() ? failed : r->can_form() ? can_form : cannot) += 1;
  const std::string total = std::to_string(sorted.size()) + (sorted.size() == 1 ? " frame" : " frames");
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta name=\"generator\" content=\"QUORVA " +
      html_escape(run.version) +
      "\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>QUORVA report: " +
      total + "</title>\n<style>" + kFilmPageStyle + "</style></head>\n<body>\n";
  html += "<h1>Can these frames be fused comfortably?</h1>\n<p class=\"totals\">" + total +
          ": <span class=\"verdict can-form\">" + std::to_string(can_form) +
          " can form</span>, <span class=\"verdict cannot-form\">" + std::to_string(cannot) +
          " can NOT form</span>, <span class=\"verdict failed\">" + std::to_string(failed) +
          " could not be judged</span></p>\n";
  // This notice marks a page written part-way through a run, which is why `updated` is shown
  // below.
  if (!finished)
    html +=
        "<p class=\"writing\">The run is still going (or was stopped): this report holds the frames judged "
        "so far.</p>\n";
  html += "<p class=\"run\">Conditions: " + html_escape(run.conditions) + "</p>\n";
  html += "<p class=\"run\">Command: <code>" + html_escape(run.command) + "</code></p>\n";
  html += "<p class=\"run\">QUORVA " + html_escape(run.version) + "; begun " + html_escape(run.started);
  // One "continued" time is added for each time the run was resumed.
  for (const std::string& time : run.resumed) html += ", continued " + html_escape(time);
  html += "; written " + html_escape(updated) + "</p>\n";

  html +=
      "<h2>Timeline</h2>\n<p class=\"key\"><span><i style=\"background:#2f9e55\"></i>can form</span>"
      "<span><i style=\"background:#d23c3c\"></i>can NOT form</span><span><i "
      "style=\"background:#7d7f86\"></i>"
      "could not be judged</span><span><i style=\"background:" +
      css_colour(finding_kind("colour").rgb) +
      "\"></i>colour check: windows over the limit</span><span><i style=\"background:" +
      css_colour(finding_kind("contour").rgb) + "\"></i>contour check: windows flagged</span></p>\n";
  html += timeline(sorted);
  // The QC section and its timeline appear only for runs made with the QC.
  if (run.qc) {
    html +=
        "<h2>Stereo QC</h2>\n<p class=\"key\">Each measure of the second eye against the first, frame by "
        "frame; "
        "the dashed lines are its warning level, the solid ones its fault level, each side of zero.</p>\n" +
        qc_timeline(sorted, run.limits);
  }

  html += "<h2>Shots</h2>\n";
  const std::vector<Shot> shots = film_shots(sorted);
  // The list element is written even when it is empty, so the page always has the element with id
  // "shots".
  if (shots.empty()) html += "<p>No frame was found at fault.</p>\n";
  html += "<ul id=\"shots\">\n";
  for (const Shot& shot : shots) {
    html +=
        "<li><a href=\"#f" + std::to_string(shot.first) + "\">" + html_escape(shot.summary) + "</a></li>\n";
  }
  html += "</ul>\n<h2>Frames</h2>\n" + filters(sorted);
  // The header's data-key values match the data- attributes that frame_row puts on each row:
  // frame, verdict, colour, contour and seconds.
  html +=
      "<table id=\"frames\"><colgroup><col class=\"narrow\"><col class=\"verdict\"><col><col "
      "class=\"narrow\">"
      "<col class=\"narrow\"><col class=\"narrow\"><col class=\"map\"><col></colgroup><thead><tr><th "
      "data-key=\"frame\" data-type=\"number\">frame</th>"
      "<th data-key=\"verdict\">verdict</th><th>findings</th>"
      "<th data-key=\"colour\" data-type=\"number\">colour</th><th data-key=\"contour\" "
      "data-type=\"number\">contour</th>"
      "<th data-key=\"seconds\" "
      "data-type=\"number\">seconds</th><th>map</th><th>images</th></tr></thead>\n<tbody>\n";
  for (const FrameRecord* r : sorted) html += frame_row(*r);
  // The script comes after the table, so the rows already exist when it runs.
  html += "</tbody></table>\n<script>" + std::string(kFilmPageScript) + "</script>\n</body></html>\n";
  return html;
}

}  // namespace quorva
