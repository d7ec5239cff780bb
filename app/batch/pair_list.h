// A list of pairs in a CSV or TSV file: one pair a line, `left,right`, or with a header line naming the
// columns, among which the viewing conditions of each pair may stand (an empty cell keeps the default).
#pragma once

#include <string>
#include <vector>

#include "batch/pair_job.h"

namespace quorva {

// The column names a header may hold besides `left` and `right`, after the report's names of the
// viewing conditions and the options of the judgement.
//   sampe_rate, highest_lum, display_resolution, ratio, mode, parallax, comfort
// Blank lines and lines starting with '#' are skipped. A list that cannot be read fails; a malformed line is
// refused (the user's fault); either names the file, and the line when one is malformed.
Status read_pair_list(const std::string& path, const JudgementOptions& defaults, std::vector<PairJob>& jobs);

}  // namespace quorva
