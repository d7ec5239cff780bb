// Whether a pair can be judged in this process, asked from the files' headers before any pixel is decoded.
#pragma once

#include <cstdint>

#include "judging/judgement_conditions.h"
#include "quorvagpu/status.h"

namespace quorva {

// Whether a pair of eyes of width × height pixels (as given) can be judged under `options` in this
// process: the analysis window must fit in the images (refused when not), and the memory the judgement
// takes, with `reading_bytes` more while files are decoded, must be there (failed when not).
Status admit_pair(std::int64_t width, std::int64_t height, const JudgementOptions& options,
                  std::uint64_t reading_bytes = 0);

}  // namespace quorva
