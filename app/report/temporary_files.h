// The hidden files an output is written into before it is renamed into place. Their names are ours alone:
// ".NAME.quorva-PID-XXXXXX", NAME being the output's name (cut so that the whole fits a folder entry) and
// PID the writer's process id; the writer holds a lock on its file until it is renamed or removed. A run
// killed before it could do either leaves its file behind, and the next run that writes the same output
// removes it, once it is sure the writer is gone.
#pragma once

#include <string>

namespace quorva {

// Creates this process's temporary file for the output `name` in `folder`, locked and private to its
// owner; `path` is set to its path. Returns its descriptor, or −1 with errno set.
int create_temporary_file(const std::string& folder, const std::string& name, std::string& path);

// Removes from `folder` the temporary files of `name` left by writers that are gone: named as above, a
// regular file of this user, its process no longer running and its lock free. Anything else is left.
void remove_stale_temporary_files(const std::string& folder, const std::string& name);

}  // namespace quorva
