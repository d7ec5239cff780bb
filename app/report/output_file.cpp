/*
 * Carries out OutputFile's rules on POSIX descriptors. open_target resolves the path and opens
 * streams or standard output directly; open gives a regular file a temporary file beside it, and
 * open_to_add opens the file itself for appending. write keeps written_ at the last whole piece,
 * place syncs the temporary file and renames it over the target, and commit places and closes.
 */
#include "report/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "report/temporary_files.h"

namespace quorva {
namespace {

// The permissions a new file gets from the process's umask.
mode_t new_file_mode() {
  // The umask can only be read by setting it, so it is restored at once: a mask of 022 gives 0666
  // & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The file that replaces another keeps its permissions and, where the system allows, its owner.
void take_permissions(int fd, const OutputTarget& target) {
  if (!target.exists) {
    ::fchmod(fd, new_file_mode());
    return;
  }
  ::fchmod(fd, target.mode & 07777);
  // When the owner cannot be kept, the mode is set again with 0777, which drops the setuid, setgid
  // and sticky bits.
  if (::fchown(fd, target.owner, target.group) != 0) ::fchmod(fd, target.mode & 0777);
}

}  // namespace

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  // place clears temporary_, so only a file that was never placed is removed.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool OutputFile::failed(std::string& error, int error_number) const {
  // "standard output" is named only for "-"; a path that names the same file keeps its own name in
  // the message.
  error = target_.kind == TargetKind::kStandardOutput && path_ == "-"
              ? std::string("cannot write to standard output: ") + std::strerror(error_number)
              : "cannot write '" + path_ + "': " + std::strerror(error_number);
  return false;
}

// Standard output and streams, the same whether writing anew or adding.
bool OutputFile::open_target(const std::string& path, std::string& error) {
  path_ = path;
  if (!find_output_target(path, target_, error)) return false;
  if (target_.kind == TargetKind::kStandardOutput) {
    // Buffered stdio output is flushed first so it stays ahead of these bytes; the descriptor is
    // duplicated so that closing fd_ leaves standard output open.
    std::fflush(stdout);
    fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  } else if (target_.kind == TargetKind::kStream) {
    fd_ = ::open(target_.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } else {
    // A regular file gets no descriptor here; stale temporary files for this name are cleared, and
    // the caller opens the file.
    remove_stale_temporary_files(folder_of(target_.path), name_of(target_.path));
    return true;
  }
  return fd_ >= 0 || failed(error, errno);
}

bool OutputFile::open(const std::string& path, std::string& error) {
  if (!open_target(path, error)) return false;
  if (target_.kind != TargetKind::kFile) return true;
  // The temporary file sits in the target's folder, so the rename stays on one file system.
  fd_ = create_temporary_file(folder_of(target_.path), name_of(target_.path), temporary_);
  if (fd_ < 0) return failed(error, errno);
  take_permissions(fd_, target_);
  return true;
}

bool OutputFile::open_to_add(const std::string& path, std::string& error) {
  adding_ = true;
  if (!open_target(path, error)) return false;
  if (target_.kind != TargetKind::kFile) return true;
  fd_ = ::open(target_.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd_ < 0) return failed(error, errno);
  // The current length is the point that a failed piece is cut back to.
  written_ = ::lseek(fd_, 0, SEEK_END);
  return written_ >= 0 || failed(error, errno);
}

bool OutputFile::cut_to(off_t size, std::string& error) {
  if (::ftruncate(fd_, size) != 0) return failed(error, errno);
  // Later failed writes cut back to this size.
  written_ = size;
  return true;
}

bool OutputFile::rewrite(std::string_view bytes, std::string& error) {
  const int fd = create_temporary_file(folder_of(target_.path), name_of(target_.path), temporary_);
  if (fd < 0) return failed(error, errno);
  take_permissions(fd, target_);
  ::close(fd_);
  fd_ = fd;
  written_ = 0;
  return write(bytes, error) && place(error);
}

bool OutputFile::write(std::string_view bytes, std::string& error) {
  if (target_.kind == TargetKind::kStandardOutput) std::fflush(stdout);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes counts as EIO, so the loop cannot spin.
      const int why = n < 0 ? errno : EIO;
      // Only a regular file can be cut back; bytes already sent to a stream stay sent.
      if (target_.kind == TargetKind::kFile) static_cast<void>(::ftruncate(fd_, written_));
      return failed(error, why);
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += static_cast<off_t>(bytes.size());
  return true;
}

bool OutputFile::place(std::string& error) {
  // Streams, standard output, appended files and files already placed have nothing to rename.
  if (temporary_.empty()) return true;
  // On the disk before its name is: a crash never leaves an empty file where the earlier one was.
  if (::fsync(fd_) != 0 || ::rename(temporary_.c_str(), target_.path.c_str()) != 0)
    return failed(error, errno);
  temporary_.clear();
  return true;
}

bool OutputFile::commit(std::string& error) {
  if (!place(error)) return false;
  const int fd = fd_;
  // Cleared before closing, so the destructor never closes it a second time, even when close
  // fails.
  fd_ = -1;
  return ::close(fd) == 0 || failed(error, errno);
}

bool OutputFile::write_and_commit(std::string_view bytes, std::string& error) {
  return write(bytes, error) && commit(error);
}

}  // namespace quorva
