// Where an output path leads, found before anything is written: the file a write changes, what kind of file
// that is, and an identity to compare it with the inputs and the other outputs by. A symbolic link is
// followed to its target, so that a link is never replaced by a file and a write always lands where the
// link points.
#pragma once

#include <sys/types.h>

#include <string>

namespace quorva {

enum class TargetKind {
  kFile,            // a regular file, or none yet: written beside it and renamed into place when complete
  kStream,          // a device, a FIFO or a socket: written directly, never renamed over
  kStandardOutput,  // "-", or the very file standard output is: written through standard output
};

// A file (or a folder entry not made yet) as the system knows it, whatever the spelling of its path.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // for a file not there yet: its name in the folder `device`/`inode`; else empty

  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && name == other.name;
  }
};

struct OutputTarget {
  TargetKind kind = TargetKind::kFile;
  std::string path;  // what to open or rename onto: the end of the link chain
  bool exists = false;
  mode_t mode = 0;  // of the existing file, and its owner: what a file replacing it keeps
  uid_t owner = 0;
  gid_t group = 0;
  FileIdentity identity;
  bool null_device = false;  // the null device: what is written there is dropped, so it may be shared
};

// Follows `path` ("-": standard output) to its target. False, with `error` ("cannot write 'PATH': reason"),
// when it leads nowhere that can be written: a folder, a link loop, a folder that is not there.
bool find_output_target(const std::string& path, OutputTarget& target, std::string& error);

// The identity of an existing file (links followed); false when it cannot be reached.
bool existing_file_identity(const std::string& path, FileIdentity& identity);

// The folder part and the last part of a path ("a/b" gives "a" and "b"; "b" gives "." and "b").
std::string folder_of(const std::string& path);
std::string name_of(const std::string& path);

}  // namespace quorva
