#include "report/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorva {
namespace {

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

bool fail(const std::string& path, int error_number, std::string& error) {
  error = path == "-" ? std::string("cannot write to standard output: ") + std::strerror(error_number)
                      : "cannot write '" + path + "': " + std::strerror(error_number);
  return false;
}

FileIdentity identity_of(const struct stat& file) { return {file.st_dev, file.st_ino, ""}; }

bool read_link(const std::string& path, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The last link of the chain that starts at `path`: the name a file is renamed onto, so that the link stays.
bool follow_links(std::string path, std::string& end, int& error_number) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat entry;
    if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
      end = path;
      return true;
    }
    std::string target;
    if (!read_link(path, target)) {
      error_number = errno;
      return false;
    }
    if (target[0] == '/') {
      path = target;
    } else {
      path = folder_of(path).append("/").append(target);
    }
  }
  error_number = ELOOP;
  return false;
}

bool is_null_device(const struct stat& file) {
  struct stat null_device;
  return S_ISCHR(file.st_mode) && ::stat("/dev/null", &null_device) == 0 &&
         file.st_rdev == null_device.st_rdev;
}

}  // namespace

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool existing_file_identity(const std::string& path, FileIdentity& identity) {
  struct stat file;
  if (::stat(path.c_str(), &file) != 0) return false;
  identity = identity_of(file);
  return true;
}

bool find_output_target(const std::string& path, OutputTarget& target, std::string& error) {
  target = OutputTarget{};
  struct stat standard_output;
  const bool have_standard_output = ::fstat(STDOUT_FILENO, &standard_output) == 0;
  if (path == "-") {
    if (!have_standard_output) return fail(path, errno, error);
    target.kind = TargetKind::kStandardOutput;
    target.path = path;
    target.exists = true;
    target.identity = identity_of(standard_output);
    target.null_device = is_null_device(standard_output);
    return true;
  }
  struct stat file;
  if (::stat(path.c_str(), &file) == 0) {
    if (S_ISDIR(file.st_mode)) return fail(path, EISDIR, error);
    target.exists = true;
    target.mode = file.st_mode;
    target.owner = file.st_uid;
    target.group = file.st_gid;
    target.identity = identity_of(file);
    target.null_device = is_null_device(file);
    if (have_standard_output && target.identity == identity_of(standard_output)) {
      target.kind = TargetKind::kStandardOutput;
      target.path = path;
      return true;
    }
    if (!S_ISREG(file.st_mode)) {
      // Opened as it is named: a name under /dev/fd or /proc leads to a pipe that has no path of its own.
      target.kind = TargetKind::kStream;
      target.path = path;
      return true;
    }
    // A read-only file stays as it is, as the shell's `>` would leave it, although its folder would let a
    // rename replace it.
    if (::access(path.c_str(), W_OK) != 0) return fail(path, errno, error);
  } else if (errno != ENOENT) {
    return fail(path, errno, error);
  }
  int error_number = 0;
  if (!follow_links(path, target.path, error_number)) return fail(path, error_number, error);
  if (!target.exists) {
    struct stat folder;
    if (::stat(folder_of(target.path).c_str(), &folder) != 0) return fail(path, errno, error);
    if (!S_ISDIR(folder.st_mode)) return fail(path, ENOTDIR, error);
    target.identity = {folder.st_dev, folder.st_ino, name_of(target.path)};
  }
  return true;
}

}  // namespace quorva
