#include "batch/pair_jobs.h"

#include <algorithm>
#include <utility>

#include "batch/frame_pattern.h"
#include "batch/pair_list.h"
#include "batch/video_frames.h"

namespace quorva {
namespace {

// A pair for every frame of `range`, each eye's path made by `paths`.
template <typename Paths>
void frame_jobs(const BatchOptions& options, const FrameRange& range, bool video, const Paths& paths,
                std::vector<PairJob>& jobs) {
  for (long frame = range.first; frame <= range.last; ++frame) {
    PairJob job{frame, "", "", options.conditions, options.layout, options.swap, video};
    paths(frame, job.left, job.right);
    jobs.push_back(std::move(job));
  }
}

// Two numbered sequences, one for each eye, or one whose frames hold both eyes in the layout given.
JobsFault sequence_jobs(const BatchOptions& options, std::vector<PairJob>& jobs, std::string& error) {
  const bool stereo = !options.stereo.empty();
  if (stereo ? !check_frame_pattern(options.stereo, error)
             : !check_frame_pattern(options.left, error) || !check_frame_pattern(options.right, error)) {
    return JobsFault::kUsage;
  }
  FrameRange range;
  if (!parse_frame_range(options.frames, range)) {
    error = options.frames.empty() ? "numbered sequences need --frames FIRST-LAST"
                                   : "'" + options.frames + "' is not a frame range FIRST-LAST";
    return JobsFault::kUsage;
  }
  frame_jobs(
      options, range, false,
      [&options, stereo](long frame, std::string& left, std::string& right) {
        left = frame_path(stereo ? options.stereo : options.left, frame);
        if (!stereo) right = frame_path(options.right, frame);
      },
      jobs);
  return JobsFault::kNone;
}

// Two videos, one for each eye, or one whose frames hold both eyes. Every frame of the longer video makes a
// pair, so that frames missing from the shorter one are reported.
JobsFault video_jobs(const BatchOptions& options, std::vector<PairJob>& jobs, std::string& error) {
  const bool stereo = !options.stereo.empty();
  if (options.layout == StereoLayout::kMpo) {
    error = "--layout mpo reads stereo camera files, not videos (sbs, sbs-half, ou, ou-half or auto)";
    return JobsFault::kUsage;
  }
  FrameRange range;
  if (!options.frames.empty() && !parse_frame_range(options.frames, range)) {
    error = "'" + options.frames + "' is not a frame range FIRST-LAST";
    return JobsFault::kUsage;
  }
  VideoFrames first;
  VideoFrames second;
  if (!first.open(stereo ? options.stereo : options.left, error) ||
      (!stereo && !second.open(options.right, error))) {
    return JobsFault::kInput;
  }
  if (options.frames.empty()) range = {0, std::max(first.frames(), second.frames()) - 1};
  frame_jobs(
      options, range, true,
      [&first, &second](long, std::string& left, std::string& right) {
        left = first.path();
        right = second.path();
      },
      jobs);
  return JobsFault::kNone;
}

}  // namespace

JobsFault collect_pair_jobs(const BatchOptions& options, std::vector<PairJob>& jobs, std::string& error) {
  if (!options.list.empty()) {
    const JobsFault fault = read_pair_list(options.list, options.conditions, jobs, error);
    for (PairJob& job : jobs) job.swap = options.swap;
    return fault;
  }
  const bool numbered = has_frame_field(options.stereo.empty() ? options.left : options.stereo);
  if (options.stereo.empty() && numbered != has_frame_field(options.right)) {
    error = "--left and --right are both numbered sequences (with a frame field such as %04d) or both videos";
    return JobsFault::kUsage;
  }
  return numbered ? sequence_jobs(options, jobs, error) : video_jobs(options, jobs, error);
}

}  // namespace quorva
