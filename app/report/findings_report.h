// A run with --json or --map. The checks run through a session that gathers the findings in full, and
// print what the exports print, so the text report stays as it is; the verdict and counts come from the
// same findings. The output files are opened before anything else and written only when all went well.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quorvagpu/findings.h"
#include "quorvagpu/parallax.h"
#include "report/output_file.h"
#include "run_parameters.h"

namespace quorva {

class FindingsReport {
 public:
  // Opens the outputs the parameters ask for; false, with `error`, when one cannot be written.
  bool open(const RunParameters& parameters, std::string& error);

  // Chooses the device, printing the lines InitCUDA_Export prints; false when there is none.
  bool select_device();

  // Builds the workspace, printing the window grid as the exports do.
  bool prepare(int clos, int rows, const WindowGeometry& window, std::string& error);

  // Runs both checks in full on the portrait float colour images of clos × rows pixels (kept for the map).
  bool assess(std::vector<float> first, std::vector<float> second, int clos, int rows, bool transposed,
              const RunParameters& parameters, const WindowGeometry& window, std::string& error);

  // The counts as the program counts them: the contour check's only when the colour check found nothing.
  int lumcolor_count() const { return findings_.lumcolor.count; }
  int contour_count() const { return findings_.lumcolor.count == 0 ? findings_.contour.count : 0; }

  // Writes the report and the map and puts them in place. `width` and `height` are the user's images';
  // `parallax` is what the matching found in the compensated mode (empty in a same-position run).
  bool write(const RunParameters& parameters, int width, int height, const ParallaxFindings& parallax,
             std::string& error);

 private:
  std::unique_ptr<Session> session_;
  Findings findings_;
  std::vector<float> first_;
  std::vector<float> second_;
  std::unique_ptr<OutputFile> json_;
  std::unique_ptr<OutputFile> map_;
};

}  // namespace quorva
