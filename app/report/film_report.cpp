/*
 * Keeps a film's report in a folder as a run judges pairs. open makes the folder, reads any
 * frames.jsonl there, and either keeps its records (resume) or deletes the frame files it names,
 * then starts the records file with a header line. add turns each judged pair into a record, draws
 * the map files for a failing pair, appends the record and rewrites the page at most once a
 * second, and finish writes the last page. Records live in records_ and, line by line, in
 * records_file_: the page is always rebuilt from memory, while the file lets a later run resume.
 * open must come before add and finish.
 */
#include "report/film_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <utility>

#include "quorvagpu/visual_angle.h"
#include "report/film_report_paths.h"
#include "report/map_module.h"
#include "report/output_file.h"
#include "report/verdict_summary.h"

namespace quorva {
namespace {

constexpr int kThumbnailWidth = 480;

// Builds the message from the errno left by the failing call, so it must run before anything else
// can change errno.
bool failed(const std::string& path, std::string& error) {
  error = "cannot write '" + path + "': " + std::strerror(errno);
  return false;
}

bool make_folder(const std::string& path, std::string& error) {
  // mkdir makes only the last level, so a missing parent fails here; the mode is reduced by the
  // process umask.
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  struct stat existing;
  // An existing directory counts as success, which lets a run reuse its report folder.
  if (errno == EEXIST && ::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) return true;
  // A name taken by a file or anything else is reported as not a directory rather than as already
  // existing.
  if (errno == EEXIST) errno = ENOTDIR;
  return failed(path, error);
}

// Keeps `record` in `records`, in the place of an earlier record of the same pair.
void keep_record(std::vector<FrameRecord>& records, FrameRecord record) {
  // Two records are the same pair when the frame and both input paths match; the search is linear
  // over all records.
  const auto same = std::find_if(records.begin(), records.end(), [&](const FrameRecord& r) {
    return r.frame == record.frame && r.left == record.left && r.right == record.right;
  });
  if (same != records.end()) {
    *same = std::move(record);
  } else {
    records.push_back(std::move(record));
  }
}

bool exists(const std::string& path) {
  struct stat existing;
  return ::stat(path.c_str(), &existing) == 0;
}

// The records of a report's frames.jsonl, a later record of a pair taking the place of an earlier one; a
// last line that an interruption cut short is dropped, and `whole` is the length of the lines before it.
// False with `error` on a line that is no record.
bool read_records(const std::string& path, std::vector<FrameRecord>& records, FilmRun& run, off_t& whole,
                  std::string& error) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  whole = 0;
  // getline on an unterminated last line reads it but sets eof, so the loop stops without taking
  // it and only lines ended by a newline count. Example: "a\nb\nc" yields a and b, with whole = 4.
  for (long number = 1; std::getline(file, line) && !file.eof(); ++number) {
    // The +1 counts the newline that getline removed, so whole ends as the byte offset where a
    // cut-off line begins.
    whole += static_cast<off_t>(line.size()) + 1;
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    // A header line (an object with a string "started") sets the run's start when it is the first
    // line, and otherwise adds a resumption time.
    if (j.is_object() && j.contains("started") && j["started"].is_string()) {
      (number == 1 ? run.started : run.resumed.emplace_back()) = j["started"].get<std::string>();
      continue;
    }
    FrameRecord record;
    // Any other line must parse as a frame record; one bad line refuses the whole report.
    if (!read_record_line(line, record)) {
      error = "'" + path + "' line " + std::to_string(number) + " is not a frame of a QUORVA report";
      return false;
    }
    keep_record(records, std::move(record));
  }
  return true;
}

// Whether the page at `path` is one QUORVA wrote.
bool written_by_us(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Only the first 512 bytes are searched for the generator tag; gcount trims the buffer when the
  // file is shorter.
  std::string head(512, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(file.gcount()));
  return head.find("<meta name=\"generator\" content=\"QUORVA") != std::string::npos;
}

}  // namespace

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  // 32 bytes leave room for the 23 characters of this format and its terminator.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

bool FilmReport::open(const std::string& dir, bool resume, bool map_all, FilmRun run,
                      const RecordCheck& check, std::string& error) {
  dir_ = dir;
  map_all_ = map_all;
  run_ = std::move(run);
  if (!make_folder(dir_, error)) return false;
  const std::string records = dir_ + "/" + kFilmRecords;
  const std::string page = dir_ + "/" + kFilmPage;
  // A page without QUORVA's generator tag stops the run before any file inside the folder is
  // touched.
  if (exists(page) && !written_by_us(page)) {
    error = "'" + dir_ + "' holds an index.html that QUORVA did not write; give a new or empty folder";
    return false;
  }
  off_t whole = 0;
  if (exists(records)) {
    std::vector<FrameRecord> previous;
    FilmRun before;
    // A records file that cannot be read fails open whether or not resume was asked.
    if (!read_records(records, previous, before, whole, error)) return false;
    for (const FrameRecord& r : previous) {
      // Every earlier record must pass check before any is kept; the first refusal ends open with
      // check's message.
      if (resume && !check(r, error)) return false;
    }
    if (resume) {
      records_ = std::move(previous);
      // The earlier start stays the report's start, and this run's start joins the resumptions
      // after the earlier ones.
      if (!before.started.empty()) {
        before.resumed.push_back(run_.started);
        run_.started = before.started;
        run_.resumed = std::move(before.resumed);
      }
    } else {
      // A new report in the same folder: the files the old one drew go with it, and nothing else.
      for (const FrameRecord& r : previous) {
        // Each stored name must pass is_frame_file, so a records file naming a path outside
        // frames/ cannot make the report delete it; empty names fail that test too.
        for (const std::string* file : {&r.map, &r.thumbnail, &r.json}) {
          if (is_frame_file(*file)) ::unlink((dir_ + "/" + *file).c_str());
        }
      }
    }
  }
  // Whole records only: a line an interruption cut short is cut off before anything is added.
  if (!(resume ? records_file_.open_to_add(records, error) : records_file_.open(records, error)) ||
      (records_file_.holds_earlier_content() && !records_file_.cut_to(whole, error))) {
    return false;
  }
  // The header carries this run's time (the last resumption when resuming, else the start), which
  // read_records later turns back into started and resumed.
  const nlohmann::json header{{"started", run_.resumed.empty() ? run_.started : run_.resumed.back()},
                              {"command", run_.command}};
  // error_handler_t::replace writes invalid UTF-8 in the command line as replacement characters
  // instead of throwing.
  if (!records_file_.write(header.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                           error) ||
      !records_file_.place(error)) {
    return false;
  }
  // The frames folder is made only once the records file is ready, and the first page, marked
  // unfinished, is written before any frame is added.
  if (!make_folder(dir_ + "/" + kFilmFrames, error)) return false;
  return write_page(false, error);
}

bool FilmReport::draw_frame(const FrameInput& input, const std::vector<MapFinding>& found,
                            const VerdictSummary& verdict, FrameRecord& record, std::string& error) {
  // Files are named by frame number alone, e.g. frames/frame-42.png, .thumb.png and .json.
  const std::string stem = std::string(kFilmFrames) + "/frame-" + std::to_string(input.frame);
  OutputFile map, thumbnail, json;
  // All three outputs are opened before drawing, so a place that cannot be written fails before
  // any drawing work.
  if (!map.open(dir_ + "/" + stem + ".png", error) ||
      !thumbnail.open(dir_ + "/" + stem + ".thumb.png", error) ||
      !json.open(dir_ + "/" + stem + ".json", error)) {
    return false;
  }
  MapRequest request;
  request.findings = input.findings;
  request.first = input.first;
  request.second = input.second;
  request.parallax = input.run.parallax;
  request.verdict = &verdict;
  request.found = &found;
  request.thumbnail_width = kThumbnailWidth;
  MapPictures pictures;
  std::string why;
  // A drawing failure comes back in why and is reported against the map's path.
  if (!draw_map_pngs(request, pictures, why)) {
    error = "cannot write '" + dir_ + "/" + stem + ".png': " + why;
    return false;
  }
  // Each file is committed on its own; the record's names are set only after all three succeed.
  if (!map.write_and_commit(pictures.map, error) || !thumbnail.write_and_commit(pictures.thumbnail, error) ||
      !json.write_and_commit(findings_json(*input.findings, input.run).dump() + "\n", error)) {
    return false;
  }
  // Names are kept relative to dir_ so that is_frame_file accepts them when a later run clears or
  // resumes the report.
  record.map = stem + ".png";
  record.thumbnail = stem + ".thumb.png";
  record.json = stem + ".json";
  return true;
}

bool FilmReport::add(const FrameInput& input, std::string& error) {
  FrameRecord record;
  record.frame = input.frame;
  record.left = input.run.first;
  record.right = input.run.second;
  record.error = input.error;
  record.seconds = input.seconds;
  // A pair that could not be judged keeps only its error, time and paths; its conditions, verdict,
  // counts and findings stay empty.
  if (input.error.empty()) record.conditions = input.conditions;
  if (input.error.empty()) {
    const Findings& f = *input.findings;
    std::vector<MapFinding> found = check_findings(f, input.run.parallax);
    // The QC measures, when the run has them, add their findings to the same list that decides the
    // verdict and feeds the map.
    if (input.run.qc != nullptr) append_qc_findings(*input.run.qc, input.run.width, input.run.height, found);
    const ParallaxFindings* parallax = input.run.parallax ? &input.run.parallax->findings : nullptr;
    const VerdictSummary verdict = summarise_verdict(f, parallax, found, input.run.qc);
    record.verdict = verdict.can_form ? "can form" : "can NOT form";
    record.decided_by = verdict.decided_by;
    record.colour_count = f.lumcolor.count;
    record.contour_count = f.contour.count;
    record.findings = summarise_findings(found);
    if (input.run.qc != nullptr) {
      add_unplaced_qc_findings(*input.run.qc, record.findings);
      record.qc =
          frame_qc(*input.run.qc, viewing_distance_pixels(input.run.display_resolution, input.run.ratio));
    }
    // A map is drawn only when the pair can NOT form, or for every judged pair with map_all_.
    if ((!verdict.can_form || map_all_) && !draw_frame(input, found, verdict, record, error)) return false;
  }
  // The record reaches frames.jsonl before memory, so a failed write leaves records_ unchanged.
  if (!records_file_.write(record_line(record), error)) return false;
  keep_record(records_, std::move(record));
  // Example: an add 0.4 s after the last page returns at once; the first add after a full second
  // writes a page holding every record so far.
  if (std::chrono::steady_clock::now() - page_written_ < std::chrono::seconds(1)) return true;
  return write_page(false, error);
}

bool FilmReport::finish(std::string& error) { return write_page(true, error); }

bool FilmReport::write_page(bool finished, std::string& error) {
  std::vector<const FrameRecord*> sorted;
  // Pointers into records_ are taken and used within this call only, while nothing can grow the
  // vector.
  for (const FrameRecord& r : records_) sorted.push_back(&r);
  // stable_sort keeps records with the same frame number in the order they were added.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const FrameRecord* a, const FrameRecord* b) { return a->frame < b->frame; });
  OutputFile page;
  if (!page.open(dir_ + "/" + kFilmPage, error) ||
      !page.write_and_commit(film_report_page(run_, sorted, utc_now(), finished), error)) {
    return false;
  }
  // The clock restarts only after a successful write, so a failed page is tried again on the next
  // add.
  page_written_ = std::chrono::steady_clock::now();
  return true;
}

}  // namespace quorva
