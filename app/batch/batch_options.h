// The command line of a batch run: where the pairs come from, where their results go, and the viewing
// conditions every pair is judged under unless its line in a list says otherwise.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "inputs/stereo_layout.h"
#include "judging/judgement_conditions.h"

namespace quorva {

struct BatchOptions {
  std::string list;         // --batch: a CSV or TSV file of pairs
  std::string left;         // --left: a numbered sequence of the left eye
  std::string right;        // --right: the same for the right eye
  std::string stereo;       // --stereo: a numbered sequence of frames that hold both eyes
  std::string layout_name;  // --layout: how the eyes lie in those frames
  StereoLayout layout = StereoLayout::kTwoFiles;
  bool swap = false;            // --swap: the right eye comes first
  std::string frames;           // --frames FIRST-LAST
  std::string out;              // --out: the result file; standard output without it
  bool csv = false;             // --csv: one CSV row per pair instead of a JSON line
  bool planes = false;          // --planes: the checks' per-window planes in every JSON line
  bool resume = false;          // --resume: skip the pairs already in the result file (or the report)
  std::string report;           // --report DIR: a film's HTML report, written as the run goes
  bool map_all = false;         // --map-all: a map of every frame in the report, not only of failing ones
  JudgementOptions conditions;  // -s, -l, -d, -r, --mode, --parallax, --comfort, --qc, --qc-limits
};

// Whether the command line asks for a batch run (any of --batch, --left, --right, --stereo).
bool is_batch_command_line(int argc, const char* const* argv);

// Reads a batch command line. False with `error` saying what is wrong when it cannot be run. A viewing
// condition that is not wholly a number is read as for one pair, with a sentence in `warnings`.
bool parse_batch_command_line(int argc, const char* const* argv, BatchOptions& options, std::string& error,
                              std::vector<std::string>* warnings = nullptr);

// The batch forms and their options, on standard error after a usage error and on standard output in --help.
void print_batch_usage(std::FILE* out = stderr);

}  // namespace quorva
