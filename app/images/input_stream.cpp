/*
 * Wraps a POSIX file descriptor that is only ever read forward. Open records a regular file's size
 * and resets the position and error. Read loops until the request is filled, the data ends or a
 * read fails, and Skip reads into a scratch buffer instead of seeking.
 */
#include "images/input_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorva {

InputStream::~InputStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputStream::Open(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    why = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    why = "is a directory";
    ::close(fd);
    return false;
  }
  // The old descriptor is replaced only after the new one has passed every check, so a failed Open
  // leaves the stream as it was.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  size_.reset();
  if (S_ISREG(info.st_mode)) size_ = static_cast<std::uint64_t>(info.st_size);
  position_ = 0;
  error_.clear();
  return true;
}

std::size_t InputStream::Read(void* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count && fd_ >= 0) {
    // read may return fewer bytes than asked; EINTR is retried, and 0 ends the data.
    const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error_ = std::strerror(errno);
      break;
    }
  }
  position_ += done;
  return done;
}

std::uint64_t InputStream::Skip(std::uint64_t count) {
  char scratch[4096];
  std::uint64_t done = 0;
  while (done < count) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof scratch, count - done));
    const std::size_t got = Read(scratch, want);
    done += got;
    if (got < want) break;
  }
  return done;
}

}  // namespace quorva
