// The options of the parallax-compensated mode: `--parallax compensate|none`, `--comfort DEG` and
// `--disparity-out FILE`.
#pragma once

#include <string>

namespace quorva {

enum class ParallaxMode { kNone, kCompensate };

struct ParallaxOptions {
  ParallaxMode mode = ParallaxMode::kNone;  // none: the eyes are compared at the same pixel positions
  bool mode_given = false;                  // --parallax was on the command line
  float comfort_degrees = 1.0f;             // comfortable parallax each side of the screen plane
  std::string disparity_out;                // where to write the disparity map; empty: nowhere
  bool qc = false;                          // --qc: the stereo QC pass beside the checks
  std::string qc_limits;                    // --qc-limits: a JSON file of limits; empty: the defaults
};

// The largest comfortable range accepted: beyond it nothing would be excessive on any display.
constexpr float kMaxComfortDegrees = 10.0f;

enum class OptionRead { kNotMine, kRead, kRejected };

// Reads the option at argv[i] (and its value) when it is one of the three or --qc-limits; kRejected, with
// `error` naming the option and value at fault, when its value is missing or out of range, or names a
// disparity map file whose format cannot hold floats (only .exr, .tif, .tiff and .pfm can).
OptionRead read_parallax_option(int argc, const char* const* argv, int i, ParallaxOptions& options,
                                std::string* error);

// Makes the options fit together: --qc implies the compensated mode. False, with `error`, when they cannot:
// a disparity map exists only in the compensated mode, --qc cannot be had with --parallax none, and limits
// only with --qc.
bool settle_parallax_options(ParallaxOptions& options, std::string* error);

}  // namespace quorva
