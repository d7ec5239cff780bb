#include "report/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quorva {
namespace {

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  if (stdout_fd_ >= 0) ::close(stdout_fd_);
}

bool OutputFile::failed(std::string& error) const {
  error = "cannot write '" + path_ + "': " + std::strerror(errno);
  return false;
}

bool OutputFile::open(const std::string& path, std::string& error) {
  path_ = path;
  if (path == "-") {
    std::fflush(stdout);
    stdout_fd_ = ::dup(STDOUT_FILENO);
    if (stdout_fd_ < 0 || std::freopen("/dev/null", "w", stdout) == nullptr) return failed(error);
    return true;
  }
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      errno = EISDIR;
      return failed(error);
    }
    if (::access(path.c_str(), W_OK) != 0) return failed(error);
  }
  std::string name = folder_of(path) + "/." + name_of(path) + ".XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  fd_ = ::mkstemp(buffer.data());
  if (fd_ < 0) return failed(error);
  temporary_ = buffer.data();
  // mkstemp makes the file private; the finished file gets the permissions of any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  return true;
}

bool OutputFile::write_and_commit(const std::string& bytes, std::string& error) {
  if (is_standard_output()) {
    if (!write_all(stdout_fd_, bytes)) return failed(error);
    return true;
  }
  if (!write_all(fd_, bytes)) return failed(error);
  return commit(error);
}

bool OutputFile::commit(std::string& error) {
  if (::close(fd_) != 0) {
    fd_ = -1;
    return failed(error);
  }
  fd_ = -1;
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return failed(error);
  temporary_.clear();
  return true;
}

}  // namespace quorva
