// Where a batch's lines go: a file or standard output. Every line is handed to the system in one piece as
// soon as its pair is done, so that an interrupted run leaves whole lines behind.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/result_lines.h"

namespace quorva {

// From now on, what the program and the library print on standard output goes to standard error, so that
// standard output carries the result lines and nothing else.
bool divert_standard_output();

class ResultFile {
 public:
  ResultFile() = default;
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Writes to the program's standard output as it was on entry; call before divert_standard_output.
  bool open_standard_output(std::string& error);
  // Creates or empties the file.
  bool create(const std::string& path, std::string& error);
  // Checks a line already in the file; false, with `error` saying why, refuses to add to the file.
  using LineCheck = std::function<bool(const ResultLine& line, std::string& error)>;
  // Opens the file to add to it: reads the lines of judged pairs already there into `previous`, removes the
  // lines of pairs that failed (they are judged again) and cuts off a last line that an interruption left
  // unfinished. A file that does not exist is created. Fails, leaving the file as it was, on a line that is
  // not a result line of this format or that `check` refuses.
  bool resume(const std::string& path, bool csv, const LineCheck& check, std::vector<ResultLine>& previous,
              std::string& error);
  bool empty() const { return empty_; }

  // False when the line could not be written whole.
  bool write(const std::string& line);

 private:
  int fd_ = -1;
  bool empty_ = true;
};

}  // namespace quorva
