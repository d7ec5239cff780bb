// The options of the parallax-compensated mode: `--parallax compensate|none`, `--comfort DEG`,
// `--disparity-out FILE` and `--qc-limits FILE`.
#pragma once

#include <string>

#include "judging/judgement_conditions.h"

namespace quorva {

// The largest comfortable range accepted: beyond it nothing would be excessive on any display.
constexpr float kMaxComfortDegrees = 10.0f;

enum class OptionRead { kNotMine, kRead, kRejected };

// Reads the option at argv[i] (and its value) when it is one of the three or --qc-limits; kRejected, with
// `error` naming the option and value at fault, when its value is missing or out of range, or names a
// disparity map file whose format cannot hold floats (only .exr, .tif, .tiff and .pfm can).
OptionRead read_parallax_option(int argc, const char* const* argv, int i, JudgementOptions& options,
                                std::string* error);

// Makes the options fit together: --qc implies the compensated mode. False, with `error`, when they cannot:
// a disparity map exists only in the compensated mode, --qc cannot be had with --parallax none, and limits
// only with --qc.
bool settle_parallax_options(JudgementOptions& options, std::string* error);

}  // namespace quorva
