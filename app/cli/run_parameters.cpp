/*
 * Reads the single run's command line and prints its usage, help, version and long-run note. The
 * words are read in passes: first the whole line is scanned for --help and --version, which win
 * over everything; then --layout and --swap are read wherever they stand; then the one or two file
 * names are taken from the front. A last loop reads the options after the names, passing the
 * parallax options to read_parallax_option, --mode to set_judgement_option and -s, -l, -d and -r
 * to set_viewing_condition. The conditions are settled only once every option has been read.
 */
#include "cli/run_parameters.h"

#include <cstdio>
#include <cstring>

#include "batch/batch_options.h"
#include "judging/parallax_options.h"

namespace quorva {
namespace {

// --json and --map: a file name, used as given ("-" for standard output where that is offered).
bool read_output_path(const char* option, const char* value, bool stdout_offered, std::string& path,
                      std::string* error) {
  // An empty value is refused, and so is "-" where standard output is not offered, as for the
  // --map picture.
  if (value[0] == '\0') return refuse_option(error, option, "''", "a file name is needed");
  if (!stdout_offered && std::strcmp(value, "-") == 0)
    return refuse_option(error, option, value, "the picture needs a file name");
  path = value;
  return true;
}

// Reads `--layout L` and `--swap`, which follow the image names.
bool read_stereo_options(int argc, const char* const* argv, RunParameters& parameters, std::string* error) {
  // The scan covers every word, so --swap counts wherever it stands; --layout in the first place
  // is refused because argv[1] must be the file name, and its value is taken by ++i.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--swap") == 0) parameters.swap_eyes = true;
    if (std::strcmp(argv[i], "--layout") != 0) continue;
    if (i == 1) return refuse_option(error, "--layout: the image file's name comes first");
    if (i + 1 >= argc) return refuse_option(error, "--layout: the option needs a value");
    if (!parse_stereo_layout(argv[++i], parameters.layout)) {
      return refuse_option(error, "--layout", argv[i],
                           "the layout must be sbs, sbs-half, ou, ou-half, mpo or auto");
    }
  }
  return true;
}

// Long options read elsewhere (read_stereo_options, and the scan for --help and --version): passed over here
// with their value, if they take one.
int passed_over_words(const char* option) {
  // The count of words the main loop skips: 2 for --layout and its value, 1 for a flag, and 0 for
  // an option not read elsewhere.
  if (std::strcmp(option, "--layout") == 0) return 2;
  for (const char* flag : {"--swap", "--help", "--version"}) {
    if (std::strcmp(option, flag) == 0) return 1;
  }
  return 0;
}

// For example "-x" is true, while "-" and "--json" are false.
bool is_single_dash_word(const char* word) { return word[0] == '-' && word[1] != '\0' && word[1] != '-'; }

// A word after the file names that no option takes. Single-dash words are passed over, as they always have
// been; a misspelt long option or a third file name would otherwise give a verdict the user did not ask for.
bool refuse_stray_word(const char* word, const RunParameters& parameters, std::string* error) {
  // For example "--jsno" is refused as no such option; any other word is a surplus file name, and
  // the message depends on whether a layout took both eyes from one file.
  if (word[0] == '-' && word[1] == '-') {
    return refuse_option(error, std::string(word) + ": there is no such option (QUORVA --help lists them)");
  }
  if (parameters.layout != StereoLayout::kTwoFiles) {
    return refuse_option(error, "'" + std::string(word) + "': with --layout both eyes come from one file, '" +
                                    parameters.bmp1 + "'; no second file name is taken");
  }
  return refuse_option(error, "'" + std::string(word) + "': one file name too many; QUORVA judges two, '" +
                                  parameters.bmp1 + "' and '" + parameters.bmp2 + "'");
}

}  // namespace

bool parse_command_line(int argc, const char* const* argv, RunParameters& parameters, std::string* error,
                        std::vector<std::string>* warnings) {
  // The whole line is scanned, so --help or --version anywhere returns true before any other word
  // is checked.
  for (int i = 1; i < argc; ++i) {
    parameters.help = parameters.help || std::strcmp(argv[i], "--help") == 0;
    parameters.version = parameters.version || std::strcmp(argv[i], "--version") == 0;
  }
  if (parameters.help || parameters.version) return true;
  if (!read_stereo_options(argc, argv, parameters, error)) return false;
  // One name when the file holds both eyes, two otherwise.
  const int first_option = parameters.layout == StereoLayout::kTwoFiles ? 3 : 2;
  // argc counts the program's name: with two files "QUORVA a.bmp b.bmp" gives argc 3 and options
  // start at argv[3]; argc 2 there means only one name was given.
  if (argc < first_option) {
    if (error) *error = argc == 2 ? "a second image file is needed" : "";
    return false;
  }
  parameters.bmp1 = argv[1];
  // With a layout bmp2 stays empty.
  if (first_option == 3) parameters.bmp2 = argv[2];
  // Each branch advances `i` by the words it consumed, so the loop never reads an option's value
  // as an option.
  for (int i = first_option; i < argc;) {
    const char* option = argv[i];
    if (std::strcmp(option, "--qc") == 0) {
      parameters.parallax.qc = true;
      ++i;
      continue;
    }
    const OptionRead parallax = read_parallax_option(argc, argv, i, parameters, error);
    if (parallax == OptionRead::kRejected) return false;
    if (parallax == OptionRead::kRead) {
      i += 2;
      continue;
    }
    if (const int words = passed_over_words(option)) {
      i += words;
      continue;
    }
    const bool report_option = std::strcmp(option, "--json") == 0 || std::strcmp(option, "--map") == 0;
    const bool mode = std::strcmp(option, "--mode") == 0;
    const bool takes_value = std::strcmp(option, "-s") == 0 || std::strcmp(option, "-l") == 0 ||
                             std::strcmp(option, "-d") == 0 || std::strcmp(option, "-r") == 0 ||
                             report_option || mode;
    if (!takes_value) {
      if (!is_single_dash_word(option)) return refuse_stray_word(option, parameters, error);
      // It may be an option of another version with its value: a plain word after it goes with it.
      i += i + 1 < argc && argv[i + 1][0] != '-' ? 2 : 1;
      continue;
    }
    // An option that takes a value but stands last is refused.
    if (i + 1 >= argc) {
      if (error) *error = std::string(option) + ": the option needs a value";
      return false;
    }
    const char* value = argv[i + 1];
    if (mode) {
      if (!set_judgement_option(option, value, parameters, error, warnings)) return false;
      i += 2;
      continue;
    }
    if (report_option) {
      // The third character tells "--json" from "--map"; only the JSON report may go to standard
      // output.
      const bool json = option[2] == 'j';
      if (!read_output_path(option, value, json, json ? parameters.json_path : parameters.map_path, error))
        return false;
      i += 2;
      continue;
    }
    // option[1] is the letter of -s, -l, -d or -r.
    if (!set_viewing_condition(option[1], value, parameters, error, warnings)) return false;
    i += 2;
  }
  parameters.map_drawn = !parameters.map_path.empty();
  // The conditions are settled only after every option has been read, so each check there sees the
  // final values.
  return settle_judgement_conditions(parameters, error);
}

std::string long_run_note(int Sampe_rate) {
  // The square is taken in long long so that a large rate cannot overflow an int. For example, -s
  // 10 gives 100 offsets and no note, while -s 11 gives 121 and the note.
  const long long offsets = static_cast<long long>(Sampe_rate) * Sampe_rate;
  if (offsets <= kManySamplingOffsets) return "";
  return "-s " + std::to_string(Sampe_rate) + " tries " + std::to_string(offsets) +
         " sampling offsets; a pair that passes the first ones takes that many contour checks, which can "
         "take a long time";
}

void print_usage() {
  std::printf(
      "usage:\n QUORVA.exe bmp1 bmp2 -s Sampe_rate -l Highest_Lum -d Display_Resolution -r Ratio\n\n");
  std::printf(
      "Optional parameters:\nSampe_rate:default is 2, will be automatically rounded to window size if input "
      "is "
      "very large \nHighest_Lum:default is 160(cd/m^2), should be highest luminance of current display "
      "setting "
      "\nDisplay_Resolution:default is 1280 \nRatio:default is 1.0, should be viewing distance divided by "
      "display width\n\n");
}

void print_help() {
  print_usage();
  std::printf(
      "Findings:\n"
      "--json FILE  writes a report of where and why the checks flagged the pair to FILE, as JSON;\n"
      "             --json - writes it to standard output in place of the text report\n"
      "--map FILE   draws the findings over the first eye's image into FILE, a PNG picture\n"
      "Both eyes in one file (QUORVA pair --layout L):\n"
      "--layout L   sbs, sbs-half (side by side), ou, ou-half (over-under), mpo (stereo camera) or auto\n"
      "--swap       exchanges the eyes, for files that put the right eye first\n"
      "How the pair is judged:\n"
      "--mode M     exact (the default), or fast: the screening mode (see the README)\n"
      "--parallax P none (the default): the eyes compared at the same pixels; compensate: the second eye\n"
      "             matched to the first first, and parallax beyond the comfortable range is a finding\n"
      "--comfort DEG  the comfortable parallax each side of the screen, in degrees (default 1)\n"
      "--disparity-out FILE  with --parallax compensate: the disparity map (.exr, .tif, .tiff or .pfm)\n"
      "Stereo QC (beside the verdict, which it never changes):\n"
      "--qc         measures geometry, parallax, colour, sharpness, one-eye marks, swapped eyes and window\n"
      "             violations, each with where, which eye and the correction; implies --parallax "
      "compensate\n"
      "--qc-limits FILE  the QC's warning and fault levels from a JSON file (see the README)\n"
      "--help       prints this text\n"
      "--version    prints the version\n"
      "Films, many pairs in one run (the options of the judgement above, but --disparity-out, apply to\n"
      "every pair; --left and --right take two videos, --stereo one, in place of numbered files):\n");
  // The batch options are appended on standard output, after the single run's text.
  print_batch_usage(stdout);
}

void print_version() { std::printf("QUORVA %s\n", QUORVA_VERSION); }

}  // namespace quorva
