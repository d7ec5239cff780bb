// The pairs a batch run judges, in order, from its command line: a list file, two numbered sequences or two
// videos (one for each eye), or one sequence or video whose frames hold both eyes.
#pragma once

#include <vector>

#include "batch/batch_options.h"
#include "batch/pair_job.h"

namespace quorva {

// Fills `jobs`. Refused when the command line or a list is malformed (the user's fault); failed when a list
// or a video cannot be read at all; either says what is wrong.
Status collect_pair_jobs(const BatchOptions& options, std::vector<PairJob>& jobs);

}  // namespace quorva
