// Where a film's report writes in its folder, and those places kept apart from the run's inputs and its
// other outputs before any work is done, as every output is (output_paths.h).
#pragma once

#include <string>
#include <vector>

#include "report/output_paths.h"

namespace quorva {

constexpr const char* kFilmRecords = "frames.jsonl";
constexpr const char* kFilmFrames = "frames";  // each drawn frame's map, thumbnail and JSON: frame-N.*
constexpr const char* kFilmPage = "index.html";

// The report's folder, its page and its records, as outputs of `option` ("--report").
std::vector<RequestedOutput> film_report_outputs(const std::string& option, const std::string& dir);

// Whether `name`, relative to the report's folder, is one a report draws for a frame: "frames/frame-…"
// and nothing outside that folder.
bool is_frame_file(const std::string& name);

// False, with `error` naming both, when one of `inputs`, or one of `outputs`, is a file that a report in
// `dir` writes or removes in its frames folder. Only a frames folder that is there can hold one.
bool clear_of_report_frames(const RequestedOutput& report, const std::vector<RequestedOutput>& outputs,
                            const std::vector<std::string>& inputs, std::string& error);

}  // namespace quorva
