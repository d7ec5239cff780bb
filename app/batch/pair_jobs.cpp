#include "batch/pair_jobs.h"

#include "batch/frame_pattern.h"
#include "batch/pair_list.h"

namespace quorva {
namespace {

JobsFault sequence_jobs(const BatchOptions& options, std::vector<PairJob>& jobs, std::string& error) {
  if (!check_frame_pattern(options.left, error) || !check_frame_pattern(options.right, error)) {
    return JobsFault::kUsage;
  }
  FrameRange range;
  if (!parse_frame_range(options.frames, range)) {
    error = options.frames.empty() ? "numbered sequences need --frames FIRST-LAST"
                                   : "'" + options.frames + "' is not a frame range FIRST-LAST";
    return JobsFault::kUsage;
  }
  for (long frame = range.first; frame <= range.last; ++frame) {
    jobs.push_back(
        {frame, frame_path(options.left, frame), frame_path(options.right, frame), options.conditions});
  }
  return JobsFault::kNone;
}

}  // namespace

JobsFault collect_pair_jobs(const BatchOptions& options, std::vector<PairJob>& jobs, std::string& error) {
  if (!options.list.empty()) {
    return read_pair_list(options.list, options.conditions, jobs, error);
  }
  return sequence_jobs(options, jobs, error);
}

}  // namespace quorva
