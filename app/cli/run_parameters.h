// The command line: two image files and the viewing conditions.
#pragma once

#include <string>
#include <vector>

#include "inputs/stereo_layout.h"
#include "judging/judgement_conditions.h"

namespace quorva {

// The command line of a single run: the conditions of the judgement, and where the pair comes from and its
// findings go.
struct RunParameters : JudgementOptions {
  std::string bmp1;
  std::string bmp2;
  std::string json_path;  // --json: the report's file, "-" for standard output; empty: no report
  std::string map_path;   // --map: the picture's PNG file; empty: no picture
  bool help = false;      // --help
  bool version = false;   // --version

  bool wants_findings() const { return !json_path.empty() || !map_path.empty(); }
  // `--layout`: one file holding both eyes, named by bmp1; `--swap`: the right eye comes first.
  StereoLayout layout = StereoLayout::kTwoFiles;
  bool swap_eyes = false;
};

// Reads `QUORVA bmp1 bmp2 [-s Sampe_rate] [-l Highest_Lum] [-d Display_Resolution] [-r Ratio]
// [--json FILE|-] [--map FILE.png] [--mode fast|exact]`, or one name with `--layout L` after it for a file
// holding both eyes
// (`--swap` exchanges the eyes), and the parallax options; or a line with --help or --version anywhere, which
// sets only that. False when the usage text is due: fewer than two names (one with a layout), a further
// name, a long option (`--…`) that does not exist, an unknown layout, a value out of range or not finite, an
// option without its value, parallax options that do not fit together, or viewing conditions whose window
// would not fit in an int. `error` then names the option and value at fault (empty when the command line is
// bare). Single-dash words that are no option are passed over. A numeric value that is not wholly a number
// is read as atoi or atof reads it, and `warnings` gets a sentence saying so.
bool parse_command_line(int argc, const char* const* argv, RunParameters& parameters,
                        std::string* error = nullptr, std::vector<std::string>* warnings = nullptr);

// Beyond this many sampling offsets (the sampling rate squared) a run that passes may take long.
constexpr long long kManySamplingOffsets = 100;

// A note saying that the sampling rate (as limited to the window) promises a long run; empty otherwise.
std::string long_run_note(int Sampe_rate);

// Prints the usage text on standard output.
void print_usage();

// Prints the usage text and the options beyond it, for --help.
void print_help();

// Prints the program's name and version, for --version.
void print_version();

}  // namespace quorva
