// Whether a pair can be judged in this process, asked from the files' headers before any pixel is decoded,
// and why a pair got no verdict, as the program's exit status says it.
#pragma once

#include <cstdint>
#include <string>

#include "judging/judgement_conditions.h"
#include "quorvagpu/status.h"

namespace quorva {

// Why a pair got no verdict, and the exit status a single run ends with for it.
struct PairFault {
  int status = 0;  // kExitFailure or kExitUsage; 0 when the pair was judged
  std::string message;
  bool ok() const { return status == 0; }
};

// The library's status as the program ends with it: conditions that allow no judgement are the user's
// (kExitUsage), every other failure kExitFailure.
PairFault fault_of(const Status& status);

// Whether a pair of eyes of width × height pixels (as given) can be judged under `options` in this
// process: the analysis window must fit in the images (status kExitUsage when not), and the memory the
// judgement takes, with `reading_bytes` more while files are decoded and less the `held_bytes` of it held
// already, must be there (kExitFailure).
PairFault admit_pair(std::int64_t width, std::int64_t height, const JudgementOptions& options,
                     std::uint64_t reading_bytes = 0, std::uint64_t held_bytes = 0);

}  // namespace quorva
