// A run with --json or --map. The checks gather the findings in full; the text report stays as it is, its
// verdict taken from the same findings. The output files are opened before anything else and written only
// when all went well.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quorvagpu/findings.h"
#include "quorvagpu/stereo_qc.h"
#include "report/output_file.h"
#include "report/parallax_report.h"
#include "run_parameters.h"

namespace quorva {

class FindingsReport {
 public:
  // Opens the outputs the parameters ask for; false, with `error`, when one cannot be written.
  bool open(const RunParameters& parameters, std::string& error);

  // Keeps what the checks found and the portrait float colour images they judged (for the map).
  void keep(Findings findings, std::vector<float> first, std::vector<float> second);

  // Writes the report and the map and puts them in place. `width` and `height` are the user's images';
  // `parallax` is how the views were matched and what the matching found (null in a same-position run),
  // `qc` the QC pass's measures and findings (null without --qc).
  bool write(const RunParameters& parameters, int width, int height, const ParallaxReport* parallax,
             const StereoQc* qc, std::string& error);

 private:
  Findings findings_;
  std::vector<float> first_;
  std::vector<float> second_;
  std::unique_ptr<OutputFile> json_;
  std::unique_ptr<OutputFile> map_;
};

}  // namespace quorva
