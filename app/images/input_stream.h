// A file read front to back, never seeking, so that pipes, FIFOs and process substitution read exactly as
// regular files do. It knows the size of a regular file, so that a reader can compare what a header claims
// with what is there before it allocates anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorva {

class InputStream {
 public:
  InputStream() = default;
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  ~InputStream();

  // False, with the reason in `why` ("is a directory", the system's reason), when the path cannot be read.
  bool Open(const std::string& path, std::string& why);
  // Bytes in the file when it is a regular file; nothing for pipes, FIFOs, devices and the like.
  std::optional<std::uint64_t> size() const { return size_; }
  // Reads up to `count` bytes; fewer only at the end of the data or on a read error (see error()).
  std::size_t Read(void* buffer, std::size_t count);
  // Reads and drops `count` bytes; returns how many there were.
  std::uint64_t Skip(std::uint64_t count);
  // Bytes consumed so far.
  std::uint64_t position() const { return position_; }
  // The system's reason when a read failed, empty otherwise.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::optional<std::uint64_t> size_;
  std::uint64_t position_ = 0;
  std::string error_;
};

}  // namespace quorva
