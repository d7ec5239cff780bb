// Bytes offered through a pipe, as a shell's process substitution offers a file: the reader gets a path
// (/dev/fd/N) it can open and read front to back, but not seek in.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace quorva::test {

class PipeFeed {
 public:
  // The read end stays open across exec, so that a program started by the test can open the path too.
  explicit PipeFeed(std::vector<std::uint8_t> bytes);
  ~PipeFeed();
  PipeFeed(const PipeFeed&) = delete;
  PipeFeed& operator=(const PipeFeed&) = delete;

  std::string path() const { return "/dev/fd/" + std::to_string(read_fd_); }

 private:
  int read_fd_ = -1;
  std::thread writer_;
};

}  // namespace quorva::test
