/*
 * Parses the batch command line. read_option handles one argument at a time, matching it against a
 * table of flags, the judgement options and a table of text options; parse_batch_command_line
 * walks argv with it. It then settles the judgement conditions and checks the options against each
 * other. Each table entry holds a pointer to a BatchOptions member, so an option is added with one
 * entry. is_batch_command_line looks only for the four source options that make a run a batch.
 */
#include "batch/batch_options.h"

#include <cstdio>
#include <vector>

namespace quorva {
namespace {

// Pairs an option name with the string member it fills, set through options.*field.
struct TextOption {
  const char* name;
  std::string BatchOptions::*field;
};
const TextOption kTextOptions[] = {{"--batch", &BatchOptions::list},
                                   {"--left", &BatchOptions::left},
                                   {"--right", &BatchOptions::right},
                                   {"--stereo", &BatchOptions::stereo},
                                   {"--layout", &BatchOptions::layout_name},
                                   {"--frames", &BatchOptions::frames},
                                   {"--out", &BatchOptions::out},
                                   {"--report", &BatchOptions::report}};

struct FlagOption {
  const char* name;
  bool BatchOptions::*field;
};
// These flags take no value and set their member to true.
const FlagOption kFlagOptions[] = {{"--csv", &BatchOptions::csv},
                                   {"--planes", &BatchOptions::planes},
                                   {"--resume", &BatchOptions::resume},
                                   {"--map-all", &BatchOptions::map_all},
                                   {"--swap", &BatchOptions::swap}};

// Sets the option named by `argument`, taking its value from argv[i + 1] when it has one. False with
// `error` set when the argument is no option of a batch run or its value is missing or invalid.
bool read_option(int argc, const char* const* argv, int& i, BatchOptions& options, std::string& error,
                 std::vector<std::string>* warnings) {
  const std::string argument = argv[i];
  for (const FlagOption& flag : kFlagOptions) {
    // The assignment's value, true, is returned, so a flag always succeeds; repeating it sets it
    // again.
    if (argument == flag.name) return options.*flag.field = true;
  }
  // The options of the judgement are the single run's, read by its own readers.
  JudgementOptions& judged = options.conditions;
  // --qc is a judgement setting without a value, so it is set here, before the value check below.
  if (argument == "--qc") return judged.parallax.qc = true;
  const bool judgement = is_judgement_option(argument);
  bool known = judgement;
  // An argument is known when it is a judgement option or any name in the text table; both kinds
  // need a value.
  for (const TextOption& text : kTextOptions) known = known || argument == text.name;
  if (!known) {
    error = "'" + argument + "' is not an option of a batch run";
    return false;
  }
  // Requires a following argument: with argc 3 and i 2, no value is left.
  if (i + 1 >= argc) {
    error = argument + " needs a value";
    return false;
  }
  // Advancing i past the value makes the caller's loop resume at the next option.
  const char* value = argv[++i];
  if (judgement && !set_judgement_option(argument, value, judged, &error, warnings)) return false;
  for (const TextOption& text : kTextOptions) {
    // A repeated text option keeps its last value.
    if (argument == text.name) options.*text.field = value;
  }
  return true;
}

}  // namespace

bool is_batch_command_line(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Any of these anywhere in argv decides; whether the other arguments are valid is left to the
    // parser.
    if (argument == "--batch" || argument == "--left" || argument == "--right" || argument == "--stereo") {
      return true;
    }
  }
  return false;
}

bool parse_batch_command_line(int argc, const char* const* argv, BatchOptions& options, std::string& error,
                              std::vector<std::string>* warnings) {
  for (int i = 1; i < argc; ++i) {
    if (!read_option(argc, argv, i, options, error, warnings)) return false;
  }
  // Settled only after every argument is read, so the order of options on the command line does
  // not matter.
  if (!settle_judgement_conditions(options.conditions, &error)) return false;
  // A report draws the maps of failing frames: each pair's memory counts its map.
  options.conditions.map_drawn = !options.report.empty();
  const bool has_list = !options.list.empty();
  const bool has_eyes = !options.left.empty() || !options.right.empty();
  const bool has_stereo = !options.stereo.empty();
  // The bools add as 0 or 1, so exactly one source must be given: --batch together with --stereo
  // sums to 2 and is refused.
  if (has_list + has_eyes + has_stereo != 1) {
    error = "give one of --batch LIST, --left and --right, or --stereo";
    return false;
  }
  // has_eyes is true when either side is given; this demands both.
  if (has_eyes && (options.left.empty() || options.right.empty())) {
    error = "--left and --right go together";
    return false;
  }
  // --layout is required with --stereo and refused without it.
  if (has_stereo != !options.layout_name.empty()) {
    error = has_stereo ? "--stereo needs --layout sbs, sbs-half, ou, ou-half, mpo or auto"
                       : "--layout goes with --stereo";
    return false;
  }
  if (has_stereo && !parse_stereo_layout(options.layout_name, options.layout)) {
    error =
        "--layout " + options.layout_name + ": the layout must be sbs, sbs-half, ou, ou-half, mpo or auto";
    return false;
  }
  if (has_list && !options.frames.empty()) {
    error = "--frames goes with numbered sequences, not with --batch";
    return false;
  }
  if (options.planes && options.csv) {
    error = "--planes goes with JSON lines, not with --csv";
    return false;
  }
  // Resuming needs an existing result file or report to read the judged pairs from.
  if (options.resume && options.out.empty() && options.report.empty()) {
    error = "--resume needs --out FILE or --report DIR";
    return false;
  }
  if (options.map_all && options.report.empty()) {
    error = "--map-all goes with --report DIR";
    return false;
  }
  return true;
}

// Each %% prints one percent sign, so the patterns show as L/%04d.png.
void print_batch_usage(std::FILE* out) {
  std::fprintf(
      out,
      "batch usage:\n"
      " QUORVA --batch LIST [options]                  pairs listed in a CSV or TSV file\n"
      " QUORVA --left 'L/%%04d.png' --right 'R/%%04d.png' --frames FIRST-LAST [options]\n"
      " QUORVA --stereo 'S/%%04d.png' --layout sbs|sbs-half|ou|ou-half|mpo|auto --frames FIRST-LAST"
      " [options]\n"
      "options: --out FILE  --csv  --planes  --report DIR  --map-all  --resume  --swap\n"
      "         -s Sampe_rate  -l Highest_Lum  -d Display_Resolution  -r Ratio\n"
      "         --mode fast|exact  --parallax compensate|none  --comfort DEG  --qc  --qc-limits FILE\n");
}

}  // namespace quorva
