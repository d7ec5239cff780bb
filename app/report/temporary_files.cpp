/*
 * Creates and clears up the per-process temporary files of an output. create_temporary_file names
 * each file from a prefix, the process id and mkostemp's random suffix, and holds an exclusive
 * flock on it. remove_stale_temporary_files reads the folder, parses each entry back into a
 * process id with writer_of, and removes only files whose process no longer exists. Even then, a
 * file is removed only when, opened without following links, it proves to be a regular file of
 * this user with its lock free.
 */
#include "report/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace quorva {
namespace {

constexpr const char* kMark = ".quorva-";
constexpr std::size_t kRandomLength = 6;  // mkstemp's XXXXXX
// "." NAME ".quorva-" PID "-" XXXXXX fits in NAME_MAX bytes however long NAME and PID are.
constexpr std::size_t kLongestPid = 10;
// The room left for NAME after the leading dot (1), ".quorva-" (8), the longest pid, the dash and
// the random part: with a NAME_MAX of 255, that is 255 − 1 − 8 − 10 − 1 − 6 = 229 bytes.
constexpr std::size_t kLongestName = NAME_MAX - 1 - 8 - kLongestPid - 1 - kRandomLength;

// Everything of the name before the process id.
std::string prefix_for(const std::string& name) { return "." + name.substr(0, kLongestName) + kMark; }

// The writer's process id when `entry` is a temporary file of `prefix`; 0 otherwise.
pid_t writer_of(const std::string& entry, const std::string& prefix) {
  if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
  std::size_t i = prefix.size();
  long long pid = 0;
  const std::size_t digits_start = i;
  // An eleventh digit rejects the entry, and values above INT_MAX are rejected after the loop, so
  // pid cannot overflow.
  for (; i < entry.size() && std::isdigit(static_cast<unsigned char>(entry[i])) != 0; ++i) {
    if (i - digits_start >= kLongestPid) return 0;
    pid = pid * 10 + (entry[i] - '0');
  }
  // The entry needs at least one digit, a dash right after the digits and exactly six alphanumeric
  // characters to its end: ".out.quorva-1234-a1B2c3" gives 1234. A pid of 0 comes back as 0, which
  // callers read as not ours.
  if (i == digits_start || pid > INT_MAX || i >= entry.size() || entry[i] != '-') return 0;
  const std::string random = entry.substr(i + 1);
  if (random.size() != kRandomLength) return 0;
  for (const char c : random) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) return 0;
  }
  return static_cast<pid_t>(pid);
}

// Signal 0 only checks that the process exists; ESRCH means none does, while any other failure,
// such as a permission error, counts as still running.
bool writer_is_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Opened without following a link and checked: a regular file of ours whose lock nobody holds.
bool unmistakably_abandoned(const std::string& path) {
  // O_NOFOLLOW refuses a symbolic link and O_NONBLOCK keeps open from waiting on a special file.
  // The checks then run on the opened descriptor, not the path.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat file;
  // A live writer holds LOCK_EX, so a successful non-blocking lock means nobody holds it; closing
  // the descriptor releases it again.
  const bool abandoned = ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == ::geteuid() &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return abandoned;
}

}  // namespace

int create_temporary_file(const std::string& folder, const std::string& name, std::string& path) {
  std::string pattern = folder + "/" + prefix_for(name) + std::to_string(::getpid()) + "-XXXXXX";
  // mkostemp overwrites the trailing XXXXXX in place, hence the mutable string, and creates the
  // file exclusively with owner-only permissions.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // When the lock cannot be taken, the new file is removed, and errno is saved across unlink and
  // close so the caller sees the lock's error.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::unlink(pattern.c_str());
    ::close(fd);
    errno = why;
    return -1;
  }
  path = pattern;
  return fd;
}

void remove_stale_temporary_files(const std::string& folder, const std::string& name) {
  // closedir runs whenever entries goes out of scope, the early return included.
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
  if (!entries) return;
  const std::string prefix = prefix_for(name);
  // Paths are collected first and removed after the scan, so the folder is not changed while
  // readdir walks it.
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(entries.get())) {
    const pid_t writer = writer_of(entry->d_name, prefix);
    // A file is kept while any process with its pid exists.
    if (writer > 0 && writer_is_gone(writer)) stale.push_back(folder + "/" + entry->d_name);
  }
  for (const std::string& path : stale) {
    // Each file is checked again just before it is unlinked.
    if (unmistakably_abandoned(path)) ::unlink(path.c_str());
  }
}

}  // namespace quorva
