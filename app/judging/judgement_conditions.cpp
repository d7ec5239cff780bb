/*
 * Turns option text from any front end into the fields of JudgementOptions and checks that the
 * result allows a judgement. Numbers are read as atoi and atof would read them, but within range
 * limits; a reading that ignored part of the text adds a warning rather than a refusal.
 * set_judgement_option sends single-letter options to set_viewing_condition, --mode to
 * parse_transform_mode and the rest to read_parallax_option. settle_judgement_conditions runs once
 * all options are set. Refusals go through refuse_option, which writes the message only when a
 * string is given.
 */
#include "judging/judgement_conditions.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "judging/parallax_options.h"
#include "quorvagpu/viewing_geometry.h"

namespace quorva {
namespace {

// atoi's reading (longest numeric prefix, 0 without one), held to the int range instead of overflowing.
// `doubt` says why the text was not read as it stands, and stays empty when it was.
int to_int(const char* text, std::string& doubt) {
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // A partly numeric text keeps its prefix and only records why: "12px" reads as 12, and "px" as
  // 0.
  if (end == text || *end != '\0') doubt = "is not a whole number";
  // Values past the int range clamp to the nearer end, and this doubt replaces any earlier one;
  // strtoll's own saturation at the long long limits also lands here.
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
  const double wide = std::strtod(text, &end);
  if (end == text || *end != '\0') doubt = "is not a number";
  // The comparison is negated so that NaN and infinities, which compare false, are refused along
  // with finite values beyond the float range.
  if (!(std::fabs(wide) <= FLT_MAX)) return false;
  value = static_cast<float>(wide);
  return true;
}

// A value that was not wholly a number is still read as atoi and atof read it; the user hears how.
void note_reading(std::vector<std::string>* warnings, const char* option, const char* value,
                  const std::string& doubt, const std::string& read_as) {
  // Silent when the text was wholly a number or when the caller wants no warnings.
  if (doubt.empty() || warnings == nullptr) return;
  warnings->push_back(std::string(option) + " " + value + " " + doubt + "; it is read as " + read_as);
}

std::string float_text(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

bool refuse_option(std::string* error, const char* option, const char* value, const std::string& reason) {
  if (error) *error = std::string(option) + " " + value + ": " + reason;
  return false;
}

bool refuse_option(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

bool set_viewing_condition(char option, const char* value, JudgementOptions& conditions, std::string* error,
                           std::vector<std::string>* warnings) {
  // The option letter rebuilt as "-s" and the like, for messages.
  const char name[] = {'-', option, '\0'};
  std::string doubt;
  switch (option) {
    case 's':
      conditions.Sampe_rate = to_int(value, doubt);
      // The check runs on the clamped value, so "-s 0" and "-s -5" are refused; the note below
      // comes only after it, so a refused value gives no warning.
      if (conditions.Sampe_rate < 1)
        return refuse_option(error, name, value, "the sampling rate must be at least 1");
      // "-s 3.7" is kept as 3, with a warning that it is read as 3.
      note_reading(warnings, name, value, doubt, std::to_string(conditions.Sampe_rate));
      return true;
    case 'l':
      // A value that is not finite and a negative value share one message.
      if (!to_float(value, conditions.Highest_Lum, doubt) || conditions.Highest_Lum < 0) {
        return refuse_option(error, name, value, "the highest luminance must be a finite number, 0 or more");
      }
      note_reading(warnings, name, value, doubt, float_text(conditions.Highest_Lum));
      return true;
    case 'd':
      conditions.Display_Resolution = to_int(value, doubt);
      if (conditions.Display_Resolution < 0) {
        return refuse_option(error, name, value, "the display resolution must be 0 or more");
      }
      note_reading(warnings, name, value, doubt, std::to_string(conditions.Display_Resolution));
      return true;
    case 'r':
      if (!to_float(value, conditions.Ratio, doubt) || conditions.Ratio < 0) {
        return refuse_option(error, name, value, "the ratio must be a finite number, 0 or more");
      }
      note_reading(warnings, name, value, doubt, float_text(conditions.Ratio));
      return true;
  }
  // Any letter outside the four cases lands here.
  return refuse_option(error, name, value, "there is no such viewing condition");
}

bool is_judgement_option(const std::string& option) {
  // Short options are exactly two characters long. --disparity-out is not listed, so
  // set_judgement_option refuses it as unknown.
  return (option.size() == 2 && option[0] == '-' && std::strchr("sldr", option[1]) != nullptr) ||
         option == "--mode" || option == "--parallax" || option == "--comfort" || option == "--qc-limits";
}

bool set_judgement_option(const std::string& option, const char* value, JudgementOptions& conditions,
                          std::string* error, std::vector<std::string>* warnings) {
  if (!is_judgement_option(option)) return refuse_option(error, "unknown option " + option);
  if (option.size() == 2) {
    return set_viewing_condition(option[1], value, conditions, error, warnings);
  }
  if (option == "--mode") {
    // refuse_option always returns false, so the || yields parse_transform_mode's result and fills
    // the error only when it fails.
    return parse_transform_mode(value, conditions.mode) ||
           refuse_option(error, option.c_str(), value, "the mode must be fast or exact");
  }
  // The option and its value are handed on as a two-word argument list with the index at 0, so
  // read_parallax_option finds the value at index 1.
  const char* const words[] = {option.c_str(), value};
  return read_parallax_option(2, words, 0, conditions, error) == OptionRead::kRead;
}

bool settle_judgement_conditions(JudgementOptions& conditions, std::string* error) {
  // The parallax options settle first, so a conflict among them is reported before the window
  // check.
  if (!settle_parallax_options(conditions, error)) return false;
  // -d and -r together decide the window, so this check needs both; each alone has only passed its
  // own range check.
  if (!window_fits_in_int(conditions.Display_Resolution, conditions.Ratio)) {
    if (error) {
      std::ostringstream text;
      text << "-d " << conditions.Display_Resolution << " -r " << conditions.Ratio
           << ": the analysis window of these viewing conditions is beyond any image";
      *error = text.str();
    }
    return false;
  }
  return true;
}

void print_warnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fprintf(stderr, "QUORVA: warning: %s\n", warning.c_str());
}

}  // namespace quorva
