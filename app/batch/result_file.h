// Where a batch's lines go: a file or standard output, through the one place that writes outputs
// (report/output_file.h). Every line is handed to the system in one piece as soon as its pair is done. A new
// file is written beside its path and put in place with its first pair's line, so that a run that ends
// before it judged anything leaves the earlier file as it was; from then on, and in a resumed file, lines
// are added in place, so that the file can be followed and --resume goes on after any interruption.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/result_lines.h"
#include "report/output_file.h"

namespace quorva {

// From now on, what the program and the library print on standard output goes to standard error, so that
// standard output carries the result lines and nothing else.
bool divert_standard_output();

class ResultFile {
 public:
  // Writes to the program's standard output as it was on entry; call before divert_standard_output.
  bool open_standard_output(std::string& error);
  // A new file at `path`, replacing what is there when the run ends.
  bool create(const std::string& path, std::string& error);
  // Checks a line already in the file; false, with `error` saying why, refuses to add to the file.
  using LineCheck = std::function<bool(const ResultLine& line, std::string& error)>;
  // Opens the file to add to it: reads the lines of judged pairs already there into `previous`, removes the
  // lines of pairs that failed (they are judged again; the file is then put in place anew without them) and
  // cuts off a last line that an interruption left unfinished. A file that does not exist is created. Fails,
  // leaving the file as it was, on a line that is not a result line of this format or that `check` refuses.
  bool resume(const std::string& path, bool csv, const LineCheck& check, std::vector<ResultLine>& previous,
              std::string& error);
  bool empty() const { return empty_; }

  // The CSV header, in a file that is empty.
  bool write_header(const std::string& header, std::string& error);
  // A pair's line. False, with `error`, when the line could not be written whole; the file is then cut back
  // to its last whole line.
  bool write(const std::string& line, std::string& error);
  // Puts a new file in place, with what it holds, and closes it.
  bool finish(std::string& error);

 private:
  OutputFile file_;
  bool empty_ = true;
};

}  // namespace quorva
