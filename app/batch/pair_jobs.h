// The pairs a batch run judges, in order, from its command line: a list file, two numbered sequences or two
// videos (one for each eye), or one sequence or video whose frames hold both eyes.
#pragma once

#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/pair_job.h"

namespace quorva {

// Fills `jobs`; on a fault, `error` says what is wrong.
JobsFault collect_pair_jobs(const BatchOptions& options, std::vector<PairJob>& jobs, std::string& error);

}  // namespace quorva
