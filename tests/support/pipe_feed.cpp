#include "support/pipe_feed.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace quorva::test {

PipeFeed::PipeFeed(std::vector<std::uint8_t> bytes) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  read_fd_ = ends[0];
  ::fcntl(read_fd_, F_SETFD, 0);
  // A reader that stops early closes its end: the writer then gets EPIPE rather than the signal.
  std::signal(SIGPIPE, SIG_IGN);
  writer_ = std::thread([fd = ends[1], data = std::move(bytes)] {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
}

PipeFeed::~PipeFeed() {
  // Closing the read end first ends a writer that nobody read to the end.
  ::close(read_fd_);
  writer_.join();
}

}  // namespace quorva::test
