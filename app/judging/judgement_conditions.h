// How a pair is to be judged, as every front end takes it: the viewing conditions, the transform mode and the
// parallax options. The single run reads them from its command line, a batch from its options and a list's
// columns, Python from keyword arguments; all three set the values through the readers below (`--qc`, a flag,
// they set themselves), so that a value one refuses, each refuses in the same words.
#pragma once

#include <string>
#include <vector>

#include "quorvagpu/judgement.h"

namespace quorva {

// The library's conditions, and what the user asked beside them that is not the judgement's own: the files
// the compensated mode writes and reads, and whether a map is drawn.
struct JudgementOptions : JudgementConditions {
  bool parallax_given = false;  // --parallax was given
  std::string disparity_out;    // --disparity-out: where to write the disparity map; empty: nowhere
  std::string qc_limits;        // --qc-limits: a JSON file of limits; empty: the defaults
  // The findings are drawn as a map after the judgement (--map, or a batch's --report for its failing
  // frames): the map's memory counts in the pair's.
  bool map_drawn = false;
};

// Sets one viewing condition from its option letter (s, l, d or r) and its text, read as the command line
// reads it. False when the value is out of range or not finite; `error` then names the option and value.
// A value that is not wholly a number puts a sentence saying how it was read into `warnings`.
bool set_viewing_condition(char option, const char* value, JudgementOptions& conditions,
                           std::string* error = nullptr, std::vector<std::string>* warnings = nullptr);

// Whether `option` names an option of the judgement that takes a value: a viewing condition (-s, -l, -d,
// -r), --mode, --parallax, --comfort or --qc-limits.
bool is_judgement_option(const std::string& option);

// Sets one option of the judgement from its name and value, as the command line reads it. False, with
// `error` naming the option and value, when the value is refused.
bool set_judgement_option(const std::string& option, const char* value, JudgementOptions& conditions,
                          std::string* error = nullptr, std::vector<std::string>* warnings = nullptr);

// Makes the options read fit together (settle_parallax_options) and checks that the analysis window of the
// viewing conditions can be had at all. False, with `error` saying why, when the conditions allow no
// judgement.
bool settle_judgement_conditions(JudgementOptions& conditions, std::string* error);

// Prints each sentence of `warnings` on standard error, as a warning of the program.
void print_warnings(const std::vector<std::string>& warnings);

// "OPTION VALUE: reason" in `error`, when it is wanted; always false, for the readers' refusals.
bool refuse_option(std::string* error, const char* option, const char* value, const std::string& reason);
bool refuse_option(std::string* error, const std::string& reason);

}  // namespace quorva
