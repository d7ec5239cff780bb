/*
 * Names the report's outputs and decides which paths fall inside its frames folder. is_frame_file
 * guards the names a report deletes. clear_of_report_frames compares the run's inputs and other
 * outputs with the files of an existing frames folder by file identity rather than by spelling, so
 * another path to the same file is caught as well.
 */
#include "report/film_report_paths.h"

#include <dirent.h>

#include <algorithm>

#include "report/output_target.h"

namespace quorva {
namespace {

constexpr const char* kFramePrefix = "frame-";

// rfind from position 0 tests only the start, e.g. "frame-7.png" starts with "frame-".
bool starts_with(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The identities of the frames' files in `folder` (links followed: a write lands at a link's target), by
// the path the report reaches each by.
std::vector<std::pair<FileIdentity, std::string>> frame_files(const std::string& folder) {
  std::vector<std::pair<FileIdentity, std::string>> files;
  DIR* listing = ::opendir(folder.c_str());
  // A folder that cannot be listed yields no files, so then only paths not yet there can match.
  if (listing == nullptr) return files;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    std::string path = folder;
    path.append("/").append(name);
    FileIdentity identity;
    // Only names beginning "frame-" are taken, which also leaves out "." and "..".
    if (starts_with(name, kFramePrefix) && existing_file_identity(path, identity)) {
      files.emplace_back(identity, path);
    }
  }
  ::closedir(listing);
  return files;
}

}  // namespace

std::vector<RequestedOutput> film_report_outputs(const std::string& option, const std::string& dir) {
  // The folder itself, its page and its records are each claimed as outputs of the option.
  return {{option, dir}, {option, dir + "/" + kFilmPage}, {option, dir + "/" + kFilmRecords}};
}

bool is_frame_file(const std::string& name) {
  const std::string folder = std::string(kFilmFrames) + "/";
  // Example: "frames/frame-3.png" passes; "frames/frame-3/x", "frames/frame-..x" and "" do not.
  return starts_with(name, folder + kFramePrefix) && name.find('/', folder.size()) == std::string::npos &&
         name.find("..") == std::string::npos;
}

bool clear_of_report_frames(const RequestedOutput& report, const std::vector<RequestedOutput>& outputs,
                            const std::vector<std::string>& inputs, std::string& error) {
  const std::string folder = report.path + "/" + kFilmFrames;
  FileIdentity folder_identity;
  // With no frames folder there is nothing a report could remove, and a new one starts empty.
  if (!existing_file_identity(folder, folder_identity)) return true;
  const auto files = frame_files(folder);
  // The file a path leads to, or for one not there yet its place: a frame's file the report may make.
  auto report_file = [&](const std::string& path, std::string& file) {
    OutputTarget target;
    std::string unreachable;
    if (!find_output_target(path, target, unreachable) || target.kind != TargetKind::kFile) return false;
    // A path not yet there counts when its folder is the frames folder itself and its name starts
    // "frame-", since the report may create that file.
    if (!target.exists) {
      file = folder + "/" + target.identity.name;
      return target.identity.device == folder_identity.device &&
             target.identity.inode == folder_identity.inode &&
             starts_with(target.identity.name, kFramePrefix);
    }
    // An existing file counts when its identity matches one of the listed frame files.
    const auto same =
        std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == target.identity; });
    if (same == files.end()) return false;
    file = same->second;
    return true;
  };
  const std::string writes = report.option + " '" + report.path + "' writes '";
  std::string file;
  for (const std::string& input : inputs) {
    // Empty inputs are skipped; the first clash found ends the check with both names in the
    // message.
    if (!input.empty() && report_file(input, file)) {
      error = writes;
      error.append(file).append("', which is the input '").append(input);
      error.append("': an output never replaces an input");
      return false;
    }
  }
  for (const RequestedOutput& output : outputs) {
    if (report_file(output.path, file)) {
      error = writes;
      error.append(file).append("', which ").append(output.option).append(" '").append(output.path);
      error.append("' names too: each output needs a file of its own");
      return false;
    }
  }
  return true;
}

}  // namespace quorva
