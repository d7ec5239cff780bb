#include "batch/pair_jobs.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "batch/frame_pattern.h"
#include "batch/pair_list.h"
#include "batch/video_frames.h"

namespace quorva {
namespace {

// A run judges at most this many frames: every pair's job is held from the start (11 hours of film at 24
// frames a second).
constexpr long kMostFrames = 1000000;

// A pair for every frame of `range`, each eye's path made by `paths`.
template <typename Paths>
Status frame_jobs(const BatchOptions& options, const FrameRange& range, bool video, const Paths& paths,
                  std::vector<PairJob>& jobs) {
  if (range.count() > kMostFrames) {
    return refused("frames " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                   " are more than one run judges (" + std::to_string(kMostFrames) + "); split the range");
  }
  for (long frame = range.first; frame <= range.last; ++frame) {
    PairJob job{frame, "", "", options.conditions, options.layout, options.swap, video};
    paths(frame, job.left, job.right);
    jobs.push_back(std::move(job));
  }
  return {};
}

// Ends the range at `last`, the last frame there is, saying so when the range asked for more: an open-ended
// range (1-2147483647) runs to the end of the film.
void end_range_at(long last, FrameRange& range) {
  if (last >= range.last) return;
  std::fprintf(stderr, "QUORVA: frames %ld-%ld are not there; the run ends with frame %ld\n", last + 1,
               range.last, last);
  range.last = last;
}

// Two numbered sequences, one for each eye, or one whose frames hold both eyes in the layout given.
Status sequence_jobs(const BatchOptions& options, std::vector<PairJob>& jobs) {
  const bool stereo = !options.stereo.empty();
  std::string error;
  if (stereo ? !check_frame_pattern(options.stereo, error)
             : !check_frame_pattern(options.left, error) || !check_frame_pattern(options.right, error)) {
    return refused(error);
  }
  if (options.frames.empty()) return refused("numbered sequences need --frames FIRST-LAST");
  FrameRange range;
  if (!parse_frame_range(options.frames, range, error)) return refused(error);
  const long present =
      stereo ? last_frame_present(options.stereo, range)
             : std::max(last_frame_present(options.left, range), last_frame_present(options.right, range));
  if (present < 0) {
    return failed(
        "no file of " +
        (stereo ? "'" + options.stereo + "'" : "'" + options.left + "' or '" + options.right + "'") +
        " is numbered within " + options.frames);
  }
  end_range_at(present, range);
  return frame_jobs(
      options, range, false,
      [&options, stereo](long frame, std::string& left, std::string& right) {
        left = frame_path(stereo ? options.stereo : options.left, frame);
        if (!stereo) right = frame_path(options.right, frame);
      },
      jobs);
}

// Two videos, one for each eye, or one whose frames hold both eyes. Every frame of the longer video makes a
// pair, so that frames missing from the shorter one are reported.
Status video_jobs(const BatchOptions& options, std::vector<PairJob>& jobs) {
  const bool stereo = !options.stereo.empty();
  if (options.layout == StereoLayout::kMpo) {
    return refused("--layout mpo reads stereo camera files, not videos (sbs, sbs-half, ou, ou-half or auto)");
  }
  FrameRange range;
  std::string error;
  if (!options.frames.empty() && !parse_frame_range(options.frames, range, error)) return refused(error);
  VideoFrames first;
  VideoFrames second;
  if (!first.open(stereo ? options.stereo : options.left, error) ||
      (!stereo && !second.open(options.right, error))) {
    return failed(error);
  }
  const long frames = std::max(first.frames(), second.frames());
  if (options.frames.empty()) {
    range = {0, frames - 1};
  } else if (range.first >= frames) {
    return failed("--frames " + options.frames + (stereo ? ": the video ends" : ": the videos end") +
                  " with frame " + std::to_string(frames - 1));
  } else {
    end_range_at(frames - 1, range);
  }
  return frame_jobs(
      options, range, true,
      [&first, &second](long, std::string& left, std::string& right) {
        left = first.path();
        right = second.path();
      },
      jobs);
}

}  // namespace

Status collect_pair_jobs(const BatchOptions& options, std::vector<PairJob>& jobs) {
  if (!options.list.empty()) {
    Status read = read_pair_list(options.list, options.conditions, jobs);
    for (PairJob& job : jobs) job.swap = options.swap;
    return read;
  }
  const bool numbered = has_frame_field(options.stereo.empty() ? options.left : options.stereo);
  if (options.stereo.empty() && numbered != has_frame_field(options.right)) {
    return refused(
        "--left and --right are both numbered sequences (with a frame field such as %04d) or both videos");
  }
  return numbered ? sequence_jobs(options, jobs) : video_jobs(options, jobs);
}

}  // namespace quorva
