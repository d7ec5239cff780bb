// Every file the program writes goes through here: the JSON report, the map, the disparity map, a batch's
// result file. The rules hold in this one place:
// - a regular file is written into a temporary file beside it (temporary_files.h) and renamed into place
//   only when complete, so that a reader sees the earlier file or the whole new one, never a part; the new
//   file keeps the earlier one's permissions;
// - a symbolic link is followed: its target is written, the link stays;
// - a device, a FIFO or a socket is written directly, as standard output would be, never renamed over;
// - "-", or the file standard output already is, is written through standard output;
// - a file that grows while the program works (a batch's results) is put in place once it holds its first
//   piece, and grows in place from then on, so that it can be followed;
// - adding to a file (a batch's --resume) writes in place; taking lines out of it writes it anew;
// - a file is written in whole pieces: a piece that cannot be written whole is cut off again.
// Opening happens before the analysis starts, so that a path that cannot be written is found at once.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "report/output_target.h"

namespace quorva {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the temporary file unless it was committed

  // Opens `path` to be written anew. On failure `error` reads "cannot write 'PATH': reason".
  bool open(const std::string& path, std::string& error);
  // Opens `path` to add to what it holds: a regular file in place (made when missing), anything else as
  // open() does.
  bool open_to_add(const std::string& path, std::string& error);

  // A regular file opened to add to, whose content can be read at target_path() and cut.
  bool holds_earlier_content() const { return adding_ && target_.kind == TargetKind::kFile; }
  const std::string& path() const { return path_; }
  const std::string& target_path() const { return target_.path; }
  // Cuts what the file held to its first `size` bytes: a line an interruption left unfinished.
  bool cut_to(off_t size, std::string& error);
  // Replaces what the file held by `bytes`, put in place whole as a new file is; what is added after goes
  // into it there.
  bool rewrite(std::string_view bytes, std::string& error);

  // Writes `bytes` whole, or fails; a file is then cut back to what it held before.
  bool write(std::string_view bytes, std::string& error);
  // Puts a new file in place now; what is written after goes into it there.
  bool place(std::string& error);
  // Puts a new file in place and closes it; a stream is closed, so that a late error is still reported.
  bool commit(std::string& error);
  bool write_and_commit(std::string_view bytes, std::string& error);

 private:
  bool failed(std::string& error, int error_number) const;
  bool open_target(const std::string& path, std::string& error);

  std::string path_;  // as given, for messages
  OutputTarget target_;
  std::string temporary_;
  int fd_ = -1;
  bool adding_ = false;
  off_t written_ = 0;  // the length of a file after its last whole piece
};

}  // namespace quorva
