// Everything written into a FIFO, read by a thread of the test. The test holds the FIFO open for writing
// too, so that the reader sees the end only once `finish` is called, whether or not the program under test
// ever opened the FIFO, and neither side waits for the other to open it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <future>
#include <string>

namespace quorva::test {

class FifoCapture {
 public:
  explicit FifoCapture(const std::string& path)
      : held_(::open(path.c_str(), O_RDWR | O_CLOEXEC)),
        read_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)),
        text_(std::async(std::launch::async, [fd = read_] {
          std::string text;
          char buffer[4096];
          for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
          return text;
        })) {}
  ~FifoCapture() {
    if (held_ >= 0) finish();
  }
  FifoCapture(const FifoCapture&) = delete;
  FifoCapture& operator=(const FifoCapture&) = delete;

  // What was written, once every writer has closed the FIFO.
  std::string finish() {
    ::close(held_);
    held_ = -1;
    std::string text = text_.get();
    ::close(read_);
    return text;
  }

 private:
  int held_;
  int read_;
  std::future<std::string> text_;
};

}  // namespace quorva::test
