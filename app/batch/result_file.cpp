/*
 * Wraps OutputFile for the result lines of a batch run and, on --resume, reads back what an
 * earlier run wrote. resume opens the file for adding and reads its whole lines, dropping those of
 * failed pairs and an unfinished last line. It then either rewrites the file without the dropped
 * lines or cuts it to its whole lines. empty_ tracks whether the file holds anything, so the
 * caller knows when a CSV header is still due.
 */
#include "batch/result_file.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace quorva {

bool divert_standard_output() {
  std::fflush(stdout);
  // From here on, standard output uses standard error's descriptor. Flushing first sends anything
  // still buffered to the old target.
  if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return false;
  // Line by line, in step with what is written to standard error directly.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return true;
}

bool ResultFile::open_standard_output(std::string& error) { return file_.open("-", error); }

bool ResultFile::create(const std::string& path, std::string& error) { return file_.open(path, error); }

bool ResultFile::resume(const std::string& path, bool csv, const LineCheck& check,
                        std::vector<ResultLine>& previous, std::string& error) {
  if (!file_.open_to_add(path, error)) return false;
  // A device or a FIFO holds nothing to read back.
  if (!file_.holds_earlier_content()) return true;
  std::ifstream file(file_.target_path(), std::ios::binary);
  if (!file) {
    error = "cannot read '" + path + "'";
    return false;
  }
  std::string line;
  off_t whole = 0;   // bytes of the file in whole lines
  std::string kept;  // the whole lines but failed pairs', which are judged again
  // The eof test drops a last line that has no newline. getline sets eof when it reaches the end
  // before a newline, so that line is neither counted in `whole` nor kept.
  for (long number = 1; std::getline(file, line) && !file.eof(); ++number) {
    whole += static_cast<off_t>(line.size()) + 1;
    ResultLine result;
    // The header is accepted only as the first line and only when it matches csv_header_line()
    // exactly; anywhere else it fails as a result line.
    if (csv && number == 1 && line + '\n' == csv_header_line()) {
      kept += line + '\n';
      continue;
    }
    if (!read_result_line(line, csv, result)) {
      error = "'" + path + "' line " + std::to_string(number) + " is not a " + (csv ? "CSV" : "JSON") +
              " result line of QUORVA; nothing was added to it";
      return false;
    }
    if (!check(result, error)) return false;
    if (result.status == PairStatus::kFailed) continue;
    kept += line + '\n';
    previous.push_back(result);
  }
  empty_ = kept.empty();
  // The file is rewritten only when failed pairs' lines were dropped. Otherwise cutting removes an
  // unfinished line: two 40-byte lines and a 15-byte fragment give a whole of 80, and the file is
  // cut to 80 bytes.
  if (static_cast<off_t>(kept.size()) < whole) return file_.rewrite(kept, error);
  return file_.cut_to(whole, error);
}

bool ResultFile::write_header(const std::string& header, std::string& error) {
  if (!file_.write(header, error)) return false;
  empty_ = false;
  return true;
}

bool ResultFile::write(const std::string& line, std::string& error) {
  if (!file_.write(line, error) || !file_.place(error)) return false;
  empty_ = false;
  return true;
}

bool ResultFile::finish(std::string& error) { return file_.commit(error); }

}  // namespace quorva
