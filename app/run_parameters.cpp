/*
 * Reads the command line into RunParameters and prints the help texts. parse_command_line first
 * scans for --help and --version and stops if either is there. It then reads --layout and --swap
 * wherever they stand, takes one or two file names by the layout, and walks the remaining words:
 * --qc, the parallax options, words already read, options that take a value, and stray words.
 * Numbers are read as atoi and atof would read them, with a warning when the text was not wholly a
 * number. They are refused only when out of range or not finite. Last, the parallax options are
 * settled and the analysis window is checked to fit an int.
 */
#include "run_parameters.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "batch/batch_options.h"
#include "viewing_geometry.h"

namespace quorva {
namespace {

// atoi's reading (longest numeric prefix, 0 without one), held to the int range instead of overflowing.
// `doubt` says why the text was not read as it stands, and stays empty when it was.
int to_int(const char* text, std::string& doubt) {
  // strtoll reads into a long long, so a value beyond int is seen instead of wrapping. For
  // example, "3000000000" gives INT_MAX with a doubt, "12abc" gives 12 with "is not a whole
  // number", and "" gives 0 with that doubt.
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0') doubt = "is not a whole number";
  if (value > INT_MAX || value < INT_MIN) {
    doubt = "lies beyond the int range";
    return value > INT_MAX ? INT_MAX : INT_MIN;
  }
  return static_cast<int>(value);
}

// atof's reading, rounded to float as the values are stored; false when the value is not a finite float
// (it is checked as a double, since converting one beyond the float range is undefined).
bool to_float(const char* text, float& value, std::string& doubt) {
  char* end = nullptr;
  // The fabs test is false for NaN as well as for magnitudes past FLT_MAX, so "nan", "inf" and
  // "1e40" all return false and leave `value` as it was.
  const double wide = std::strtod(text, &end);
  if (end == text || *end != '\0') doubt = "is not a number";
  if (!(std::fabs(wide) <= FLT_MAX)) return false;
  value = static_cast<float>(wide);
  return true;
}

// Both overloads fill `error` only when one is asked for and always return false, so a caller can
// end with return refuse(...).
bool refuse(std::string* error, const char* option, const char* value, const std::string& reason) {
  if (error) *error = std::string(option) + " " + value + ": " + reason;
  return false;
}

bool refuse(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// A value that was not wholly a number is still read as atoi and atof read it; the user hears how.
void note_reading(std::vector<std::string>* warnings, const char* option, const char* value,
                  const std::string& doubt, const std::string& read_as) {
  // Nothing is said when the text was read as it stands.
  if (doubt.empty() || warnings == nullptr) return;
  warnings->push_back(std::string(option) + " " + value + " " + doubt + "; it is read as " + read_as);
}

// The stream's default precision of six significant digits applies, so 0.1234567 is reported as
// read as 0.123457.
std::string float_text(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// --json and --map: a file name, used as given ("-" for standard output where that is offered).
bool read_output_path(const char* option, const char* value, bool stdout_offered, std::string& path,
                      std::string* error) {
  // An empty name is shown as '' so the message still shows what was given.
  if (value[0] == '\0') return refuse(error, option, "''", "a file name is needed");
  // "-" is refused only where standard output is not offered; the caller offers it for --json
  // alone.
  if (!stdout_offered && std::strcmp(value, "-") == 0)
    return refuse(error, option, value, "the picture needs a file name");
  path = value;
  return true;
}

// Reads `--layout L` and `--swap`, which follow the image names.
bool read_stereo_options(int argc, const char* const* argv, RunParameters& parameters, std::string* error) {
  // Every word from argv[1] on is scanned, so --swap and --layout may stand anywhere after the
  // first name. The ++i below steps over the layout's value so that it is not read as a word of
  // its own.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--swap") == 0) parameters.swap_eyes = true;
    if (std::strcmp(argv[i], "--layout") != 0) continue;
    // argv[1] is always taken as a file name, so --layout there would leave no first name.
    if (i == 1) return refuse(error, "--layout: the image file's name comes first");
    if (i + 1 >= argc) return refuse(error, "--layout: the option needs a value");
    if (!parse_stereo_layout(argv[++i], parameters.layout)) {
      return refuse(error, "--layout", argv[i], "the layout must be sbs, sbs-half, ou, ou-half, mpo or auto");
    }
  }
  return true;
}

// Long options read elsewhere (read_stereo_options, and the scan for --help and --version): passed over here
// with their value, if they take one.
int passed_over_words(const char* option) {
  // --layout with its value is two words, each plain flag is one, and 0 means the option is none
  // of these.
  if (std::strcmp(option, "--layout") == 0) return 2;
  for (const char* flag : {"--swap", "--help", "--version"}) {
    if (std::strcmp(option, flag) == 0) return 1;
  }
  return 0;
}

// True for "-x" and "-foo"; false for "-", "--x" and words that do not start with a dash.
bool is_single_dash_word(const char* word) { return word[0] == '-' && word[1] != '\0' && word[1] != '-'; }

// A word after the file names that no option takes. Single-dash words are passed over, as they always have
// been; a misspelt long option or a third file name would otherwise give a verdict the user did not ask for.
bool refuse_stray_word(const char* word, const RunParameters& parameters, std::string* error) {
  // A long option gets its own message before the file-name messages, which depend on the layout.
  if (word[0] == '-' && word[1] == '-') {
    return refuse(error, std::string(word) + ": there is no such option (QUORVA --help lists them)");
  }
  if (parameters.layout != StereoLayout::kTwoFiles) {
    return refuse(error, "'" + std::string(word) + "': with --layout both eyes come from one file, '" +
                             parameters.bmp1 + "'; no second file name is taken");
  }
  return refuse(error, "'" + std::string(word) + "': one file name too many; QUORVA judges two, '" +
                           parameters.bmp1 + "' and '" + parameters.bmp2 + "'");
}

}  // namespace

bool set_viewing_condition(char option, const char* value, RunParameters& parameters, std::string* error,
                           std::vector<std::string>* warnings) {
  // The option's name as text, "-s" for 's', used in every message below.
  const char name[] = {'-', option, '\0'};
  std::string doubt;
  switch (option) {
    case 's':
      // to_int clamps instead of overflowing, so "-s 0" and "-s -5" are refused here, while "-s
      // 2x" is kept as 2 with a warning.
      parameters.Sampe_rate = to_int(value, doubt);
      if (parameters.Sampe_rate < 1)
        return refuse(error, name, value, "the sampling rate must be at least 1");
      note_reading(warnings, name, value, doubt, std::to_string(parameters.Sampe_rate));
      return true;
    case 'l':
      // A value that is not finite is refused before it is stored; a finite negative one is
      // refused after.
      if (!to_float(value, parameters.Highest_Lum, doubt) || parameters.Highest_Lum < 0) {
        return refuse(error, name, value, "the highest luminance must be a finite number, 0 or more");
      }
      note_reading(warnings, name, value, doubt, float_text(parameters.Highest_Lum));
      return true;
    case 'd':
      // Unlike the sampling rate, a display resolution of 0 is allowed.
      parameters.Display_Resolution = to_int(value, doubt);
      if (parameters.Display_Resolution < 0) {
        return refuse(error, name, value, "the display resolution must be 0 or more");
      }
      note_reading(warnings, name, value, doubt, std::to_string(parameters.Display_Resolution));
      return true;
    case 'r':
      if (!to_float(value, parameters.Ratio, doubt) || parameters.Ratio < 0) {
        return refuse(error, name, value, "the ratio must be a finite number, 0 or more");
      }
      note_reading(warnings, name, value, doubt, float_text(parameters.Ratio));
      return true;
  }
  // Reached for any letter other than s, l, d and r.
  return refuse(error, name, value, "there is no such viewing condition");
}

bool is_judgement_option(const std::string& option) {
  // Matches exactly "-s", "-l", "-d" and "-r", plus four long options; "-sx" is not matched,
  // because its size is 3.
  return (option.size() == 2 && option[0] == '-' && std::strchr("sldr", option[1]) != nullptr) ||
         option == "--mode" || option == "--parallax" || option == "--comfort" || option == "--qc-limits";
}

bool set_judgement_option(const std::string& option, const char* value, RunParameters& parameters,
                          std::string* error, std::vector<std::string>* warnings) {
  if (!is_judgement_option(option)) return refuse(error, "unknown option " + option);
  // After the test above, size 2 can only be one of the four viewing conditions.
  if (option.size() == 2) {
    return set_viewing_condition(option[1], value, parameters, error, warnings);
  }
  if (option == "--mode") {
    // Because of ||, refuse runs only when parsing fails, and its false becomes the result.
    return parse_transform_mode(value, parameters.mode) ||
           refuse(error, option.c_str(), value, "the mode must be fast or exact");
  }
  // The other long options are handed to read_parallax_option as a two-word line starting at index
  // 0. They succeed only when it reports them read.
  const char* const words[] = {option.c_str(), value};
  return read_parallax_option(2, words, 0, parameters.parallax, error) == OptionRead::kRead;
}

bool parse_command_line(int argc, const char* const* argv, RunParameters& parameters, std::string* error,
                        std::vector<std::string>* warnings) {
  for (int i = 1; i < argc; ++i) {
    // Every word is scanned, so --help or --version anywhere on the line wins over errors
    // elsewhere.
    parameters.help = parameters.help || std::strcmp(argv[i], "--help") == 0;
    parameters.version = parameters.version || std::strcmp(argv[i], "--version") == 0;
  }
  if (parameters.help || parameters.version) return true;
  if (!read_stereo_options(argc, argv, parameters, error)) return false;
  // One name when the file holds both eyes, two otherwise.
  const int first_option = parameters.layout == StereoLayout::kTwoFiles ? 3 : 2;
  if (argc < first_option) {
    // With only the program's name, the message stays empty.
    if (error) *error = argc == 2 ? "a second image file is needed" : "";
    return false;
  }
  parameters.bmp1 = argv[1];
  if (first_option == 3) parameters.bmp2 = argv[2];
  // Each branch moves i on itself, by one word or by two when the option takes a value.
  for (int i = first_option; i < argc;) {
    const char* option = argv[i];
    if (std::strcmp(option, "--qc") == 0) {
      parameters.parallax.qc = true;
      ++i;
      continue;
    }
    // The parallax options are tried first, so they are read together with their value. kRejected
    // has already filled in the error.
    const OptionRead parallax = read_parallax_option(argc, argv, i, parameters.parallax, error);
    if (parallax == OptionRead::kRejected) return false;
    if (parallax == OptionRead::kRead) {
      i += 2;
      continue;
    }
    // --layout, --swap, --help and --version were read before this loop, so here they are only
    // stepped over.
    if (const int words = passed_over_words(option)) {
      i += words;
      continue;
    }
    const bool report_option = std::strcmp(option, "--json") == 0 || std::strcmp(option, "--map") == 0;
    const bool mode = std::strcmp(option, "--mode") == 0;
    const bool takes_value = std::strcmp(option, "-s") == 0 || std::strcmp(option, "-l") == 0 ||
                             std::strcmp(option, "-d") == 0 || std::strcmp(option, "-r") == 0 ||
                             report_option || mode;
    // A word that takes no value is refused unless it starts with a single dash. "-x 5" passes
    // over both words, while "-x -s 2" passes over "-x" alone.
    if (!takes_value) {
      if (!is_single_dash_word(option)) return refuse_stray_word(option, parameters, error);
      // It may be an option of another version with its value: a plain word after it goes with it.
      i += i + 1 < argc && argv[i + 1][0] != '-' ? 2 : 1;
      continue;
    }
    // A value-taking option in the last place has nothing to read.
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
      // option[2] tells --json ('j') from --map, the only two report options; only --json may
      // write to standard output.
      const bool json = option[2] == 'j';
      if (!read_output_path(option, value, json, json ? parameters.json_path : parameters.map_path, error))
        return false;
      i += 2;
      continue;
    }
    // All that is left is -s, -l, -d or -r, so option[1] is the letter.
    if (!set_viewing_condition(option[1], value, parameters, error, warnings)) return false;
    i += 2;
  }
  // This runs only after every word is read, so it sees the parallax options whatever their order
  // on the line.
  if (!settle_parallax_options(parameters.parallax, error)) return false;
  // The window depends on -d and -r together, so it can be checked only once both are read.
  if (!window_fits_in_int(parameters.Display_Resolution, parameters.Ratio)) {
    if (error) {
      std::ostringstream text;
      text << "-d " << parameters.Display_Resolution << " -r " << parameters.Ratio
           << ": the analysis window of these viewing conditions is beyond any image";
      *error = text.str();
    }
    return false;
  }
  return true;
}

std::string long_run_note(int Sampe_rate) {
  // The square is taken in long long so that a large -s cannot overflow int: -s 50000 gives
  // 2500000000 offsets. The note stays empty up to kManySamplingOffsets.
  const long long offsets = static_cast<long long>(Sampe_rate) * Sampe_rate;
  if (offsets <= kManySamplingOffsets) return "";
  return "-s " + std::to_string(Sampe_rate) + " tries " + std::to_string(offsets) +
         " sampling offsets; a pair that passes the first ones takes that many contour checks, which can "
         "take a long time";
}

void print_warnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fprintf(stderr, "QUORVA: warning: %s\n", warning.c_str());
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
  // The film options' usage follows on standard output, written by the batch part of the program.
  print_batch_usage(stdout);
}

void print_version() { std::printf("QUORVA %s\n", QUORVA_VERSION); }

}  // namespace quorva
