// The options of the parallax-compensated mode: `--parallax compensate|none`, `--comfort DEG` and
// `--disparity-out FILE`.
#pragma once

#include <string>

namespace quorva {

enum class ParallaxMode { kNone, kCompensate };

struct ParallaxOptions {
  ParallaxMode mode = ParallaxMode::kNone;  // none: the eyes are compared at the same pixel positions
  float comfort_degrees = 1.0f;             // comfortable parallax each side of the screen plane
  std::string disparity_out;                // where to write the disparity map; empty: nowhere
};

// The largest comfortable range accepted: beyond it nothing would be excessive on any display.
constexpr float kMaxComfortDegrees = 10.0f;

enum class OptionRead { kNotMine, kRead, kRejected };

// Reads the option at argv[i] (and its value) when it is one of the three; kRejected, with `error` naming
// the option and value at fault, when its value is missing or out of range, or names a disparity map file
// whose format cannot hold floats (only .exr, .tif, .tiff and .pfm can).
OptionRead read_parallax_option(int argc, const char* const* argv, int i, ParallaxOptions& options,
                                std::string* error);

// Whether the options fit together: a disparity map exists only in the compensated mode.
bool parallax_options_consistent(const ParallaxOptions& options);

}  // namespace quorva
