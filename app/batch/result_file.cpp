#include "batch/result_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace quorva {

ResultFile::~ResultFile() {
  if (fd_ >= 0) close(fd_);
}

bool divert_standard_output() {
  std::fflush(stdout);
  if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return false;
  // Line by line, in step with what is written to standard error directly.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return true;
}

bool ResultFile::open_standard_output(std::string& error) {
  fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) error = std::string("cannot write to standard output: ") + std::strerror(errno);
  return fd_ >= 0;
}

bool ResultFile::create(const std::string& path, std::string& error) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) error = "cannot write '" + path + "': " + std::strerror(errno);
  return fd_ >= 0;
}

bool ResultFile::resume(const std::string& path, bool csv, const LineCheck& check,
                        std::vector<ResultLine>& previous, std::string& error) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::string line;
  off_t whole = 0;   // bytes of the file in whole lines
  std::string kept;  // the whole lines but failed pairs', which are judged again
  for (long number = 1; std::getline(file, line) && !file.eof(); ++number) {
    whole += static_cast<off_t>(line.size()) + 1;
    ResultLine result;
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
  if (static_cast<off_t>(kept.size()) < whole) {
    whole = static_cast<off_t>(kept.size());
    if (pwrite(fd_, kept.data(), kept.size(), 0) != whole) {
      error = "cannot write '" + path + "': " + std::strerror(errno);
      return false;
    }
  }
  empty_ = whole == 0;
  if (ftruncate(fd_, whole) != 0 || lseek(fd_, whole, SEEK_SET) < 0) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

bool ResultFile::write(const std::string& line) {
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  empty_ = false;
  return true;
}

}  // namespace quorva
