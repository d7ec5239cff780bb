// A run with --json or --map. The checks gather the findings in full; the text report stays as it is, its
// verdict taken from the same findings. The output files are opened before anything else and written only
// when all went well.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quorvagpu/findings.h"
#include "report/findings_json.h"
#include "report/output_file.h"

namespace quorva {

class FindingsReport {
 public:
  // Opens the outputs asked for (an empty path: none; a JSON report may go to "-", standard output); false,
  // with `error`, when one cannot be written.
  bool open(const std::string& json_path, const std::string& map_path, std::string& error);

  // Keeps what the checks found and the float colour images they judged, as the user gave them (for the map).
  void keep(Findings findings, std::vector<float> first, std::vector<float> second);

  // Writes the report and the map of the pair `run` describes and puts them in place.
  bool write(const RunContext& run, std::string& error);

 private:
  Findings findings_;
  std::vector<float> first_;
  std::vector<float> second_;
  std::unique_ptr<OutputFile> json_;
  std::unique_ptr<OutputFile> map_;
  std::string map_path_;
};

}  // namespace quorva
