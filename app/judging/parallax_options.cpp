/*
 * Reads the parallax options from an argument list one at a time, then checks that the options
 * read agree. read_parallax_option leaves options it does not know to the caller, takes one value
 * for each of its own and writes only the field that option sets. settle_parallax_options must run
 * after all options are read, since it judges their combination.
 */
#include "judging/parallax_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace quorva {

namespace {

OptionRead refuse(std::string* error, const std::string& what) {
  if (error) *error = what;
  return OptionRead::kRejected;
}

// Formats that hold a float channel as it is; others would round the disparities to bytes.
bool holds_floats(const std::string& path) {
  // The extension is lowercased first, so "map.EXR" passes; a name without an extension gives an
  // empty one and is refused.
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".exr" || extension == ".tif" || extension == ".tiff" || extension == ".pfm";
}

}  // namespace

OptionRead read_parallax_option(int argc, const char* const* argv, int i, JudgementOptions& options,
                                std::string* error) {
  const char* option = argv[i];
  if (std::strcmp(option, "--parallax") != 0 && std::strcmp(option, "--comfort") != 0 &&
      std::strcmp(option, "--disparity-out") != 0 && std::strcmp(option, "--qc-limits") != 0) {
    return OptionRead::kNotMine;
  }
  // Each of the four options takes the next word as its value.
  if (i + 1 >= argc) return refuse(error, std::string(option) + ": the option needs a value");
  const char* value = argv[i + 1];
  if (std::strcmp(option, "--parallax") == 0) {
    // This records an explicit choice, so settle_parallax_options can tell --parallax none from a
    // mode left as it was.
    options.parallax_given = true;
    if (std::strcmp(value, "compensate") == 0) {
      options.parallax.mode = ParallaxMode::kCompensate;
    } else if (std::strcmp(value, "none") == 0) {
      options.parallax.mode = ParallaxMode::kNone;
    } else {
      return refuse(error, std::string("--parallax ") + value + ": the mode is compensate or none");
    }
  } else if (std::strcmp(option, "--comfort") == 0) {
    char* end = nullptr;
    const double degrees = std::strtod(value, &end);
    // The whole text must be a number. !(degrees > 0) also refuses NaN, and the upper bound is
    // kMaxComfortDegrees, so "0", "abc" and "12" are refused while "2.5" is stored as 2.5f.
    if (end == value || *end != '\0' || !(degrees > 0) || degrees > kMaxComfortDegrees) {
      return refuse(error, std::string("--comfort ") + value +
                               ": the comfortable range is a number of degrees above 0 and at most 10");
    }
    options.parallax.comfort_degrees = static_cast<float>(degrees);
  } else {
    if (*value == '\0') return refuse(error, std::string(option) + ": the file name is empty");
    if (std::strcmp(option, "--qc-limits") == 0) {
      // Only the path is stored here; the file is not opened.
      options.qc_limits = value;
    } else if (!holds_floats(value)) {
      return refuse(error, std::string("--disparity-out ") + value +
                               ": the map needs a format that holds floats: .exr, .tif, .tiff or .pfm");
    } else {
      options.disparity_out = value;
    }
  }
  return OptionRead::kRead;
}

bool settle_parallax_options(JudgementOptions& options, std::string* error) {
  // This check must come before the mode is forced to compensate below, which would otherwise hide
  // an explicit none.
  if (options.parallax.qc && options.parallax_given && options.parallax.mode == ParallaxMode::kNone) {
    if (error) *error = "--qc: the QC pass matches the views, so it cannot be had with --parallax none";
    return false;
  }
  if (options.parallax.qc) options.parallax.mode = ParallaxMode::kCompensate;
  if (!options.qc_limits.empty() && !options.parallax.qc) {
    if (error) *error = "--qc-limits: limits are used only with --qc";
    return false;
  }
  // Under --qc the mode is already compensate at this point, so a disparity map asked for with
  // --qc passes.
  if (!options.disparity_out.empty() && options.parallax.mode != ParallaxMode::kCompensate) {
    if (error) *error = "--disparity-out: a disparity map is made only with --parallax compensate";
    return false;
  }
  return true;
}

}  // namespace quorva
