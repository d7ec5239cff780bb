/*
 * Runs one assessment of a stereo pair. It parses the command line, then sets up the GPU device:
 * through a findings report session for --json or --map, or through the direct exports otherwise.
 * It reads the two eye images and checks that they fit the memory budget and one analysis window;
 * landscape pairs are transposed, so the checks always see portrait images. Parallax of the second
 * eye may be compensated. The luminance-colour check then runs, and the contour check runs only
 * after it passes; a verdict is printed and the workspace freed before any report is written.
 */
#include "assessment_run.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "disparity_image_output.h"
#include "image_input.h"
#include "memory_budget.h"
#include "parallax_compensation.h"
#include "quorvagpu/quorvagpu.h"
#include "quorvagpu/transform_mode.h"
#include "report/findings_report.h"
#include "run_parameters.h"
#include "stereo_input.h"
#include "viewing_geometry.h"

namespace quorva {
namespace {

// Flushes standard output first so that what was printed before stays ahead of the message when
// both streams reach the same terminal. Returns `status` so callers can write `return fail(...)`.
int fail(const std::string& message, int status = kExitFailure) {
  std::fflush(stdout);
  std::fprintf(stderr, "QUORVA: %s\n", message.c_str());
  return status;
}

struct CheckResults {
  int lumcolor = 0;
  int contour = 0;
};

// The contour check runs only when the luminance-colour check returned 0, so a pair failing the
// first never pays for the second and its contour count stays 0. A negative result from either
// export is passed through for the caller to treat as a check that could not run.
CheckResults compare_image_pair(ColourImage& a, ColourImage& b, const RunParameters& parameters) {
  CheckResults results;
  results.lumcolor = Binocular_LumColorCompare_cuda_Export(a.rgb.data(), b.rgb.data(), kLumColorThreshold);
  if (results.lumcolor == 0) {
    results.contour =
        Binocular_ContourCompare_cuda_Export(a.rgb.data(), b.rgb.data(), parameters.Highest_Lum,
                                             kThresholdHigh, kThresholdLow, parameters.Sampe_rate, true);
  }
  return results;
}

}  // namespace

int run_assessment(int argc, const char* const* argv) {
  RunParameters parameters;
  std::string usage_error;
  const bool parsed = parse_command_line(argc, argv, parameters, &usage_error);
  // Help and version are checked before `parsed`, so --help alongside a bad option still prints
  // help and exits with kExitInformation.
  if (parameters.help || parameters.version) {
    parameters.help ? print_help() : print_version();
    return kExitInformation;
  }
  // With --json or --map, a session gathers the findings and prints what the exports would.
  std::unique_ptr<FindingsReport> report;
  // The device is set up before the parse result is looked at. A failed parse still initialises
  // CUDA, and a device failure returns kExitFailure ahead of any usage message.
  if (parsed && parameters.wants_findings()) {
    report = std::make_unique<FindingsReport>();
    std::string error;
    if (!report->open(parameters, error)) return fail(error);
    if (!report->select_device()) return kExitFailure;
  } else if (!InitCUDA_Export()) {
    return kExitFailure;
  }
  if (!parsed) {
    // Only a non-empty message is printed; the usage text and kExitUsage follow either way.
    if (!usage_error.empty()) fail(usage_error);
    print_usage();
    return kExitUsage;
  }
  std::printf("***********************\n");
  if (parameters.layout == StereoLayout::kTwoFiles) {
    std::printf("Measuring %s %s\n", parameters.bmp1.c_str(), parameters.bmp2.c_str());
  } else {
    std::printf("Measuring %s (--layout %s)\n", parameters.bmp1.c_str(),
                stereo_layout_name(parameters.layout));
  }
  std::printf("Sample rate is %d\n", parameters.Sampe_rate);

  ColourImage a;
  ColourImage b;
  std::string error;
  if (!read_eye_images(parameters.bmp1, parameters.bmp2, parameters.layout, parameters.swap_eyes, a, b,
                       error)) {
    return fail(error);
  }
  if (const std::string shortfall =
          memory_shortfall(a.width, a.height, parameters.Display_Resolution, parameters.Ratio);
      !shortfall.empty()) {
    return fail(shortfall);
  }
  // width and height keep the size as read, for the report written at the end. clos and rows below
  // are the portrait size after any transpose.
  const int width = a.width;
  const int height = a.height;
  const bool landscape = a.width > a.height;
  // Both eyes are turned so that the pair stays aligned. If the first transpose fails, the second
  // is not tried.
  if (landscape && (!transpose(a) || !transpose(b))) return fail("not enough memory for the images");
  const int clos = a.width;
  const int rows = a.height;
  std::printf("clos: %d    rows: %d\n\n", clos, rows);

  const ViewingGeometry geometry = compute_viewing_geometry(parameters.Display_Resolution, parameters.Ratio);
  if (geometry.windowsize < kMinimumWindowsize) {
    return fail("the viewing conditions (-d " + std::to_string(parameters.Display_Resolution) + ", -r " +
                    std::to_string(parameters.Ratio) + ") give an analysis window of " +
                    std::to_string(geometry.windowsize) + " pixels; at least " +
                    std::to_string(kMinimumWindowsize) + " are needed, so nothing can be judged",
                kExitUsage);
  }
  // Compared in portrait: a 1920 x 1080 pair becomes clos 1080 and rows 1920, so a window of 1100
  // fails on clos.
  if (clos < geometry.windowsize || rows < geometry.windowsize) {
    return fail("the images (" + size_text(a) +
                    " pixels in portrait) are smaller than one analysis window of " +
                    std::to_string(geometry.windowsize) + " x " + std::to_string(geometry.windowsize) +
                    " pixels, so nothing can be judged",
                kExitUsage);
  }
  const WindowGeometry window{geometry.windowsize, geometry.startlevel, geometry.endlevel};
  // The report session allocates its own workspace. Without one, the export allocates it for this
  // window geometry, and FreeSpace_cuda_Export releases it later.
  if (report) {
    if (!report->prepare(clos, rows, window, error)) return fail(error);
  } else if (!Malloc_Binocular_Compare_cuda_Export(clos, rows, geometry.windowsize, geometry.endlevel,
                                                   geometry.startlevel)) {
    return kExitFailure;
  }

  // The sample rate is capped at the window size: -s 64 with a 48-pixel window runs at 48. The
  // capped value is the one the note, the printout and the checks use.
  if (parameters.Sampe_rate > geometry.windowsize) parameters.Sampe_rate = geometry.windowsize;
  const std::string note = long_run_note(parameters.Sampe_rate);
  // The note goes only to a terminal, so redirected standard error stays free of it.
  if (!note.empty() && isatty(STDERR_FILENO)) std::fprintf(stderr, "QUORVA: note: %s\n", note.c_str());
  std::printf("Sampe_rate=%d\n", parameters.Sampe_rate);
  std::printf("Highest_Lum=%f\n", static_cast<double>(parameters.Highest_Lum));
  std::printf("Display_Resolution=%d\n", parameters.Display_Resolution);
  std::printf("Ratio=%f\n", static_cast<double>(parameters.Ratio));
  ParallaxFindings parallax;
  if (parameters.parallax.mode == ParallaxMode::kCompensate) {
    const ParallaxSettings settings =
        parallax_settings(parameters, geometry.windowsize, landscape ? rows : clos);
    if (!compensate_second_eye(a, b, landscape, settings, parallax, error) ||
        (!parameters.parallax.disparity_out.empty() &&
         !write_disparity_image(parameters.parallax.disparity_out, parallax, error))) {
      // The workspace allocated above is released before giving up.
      FreeSpace_cuda_Export();
      return fail(error);
    }
    print_parallax_findings(parallax, settings, parameters);
  }
  std::printf("QUORVA assessment processing......\n");

  // The transform mode is set before either path runs the checks.
  SetTransformMode_Export(parameters.mode);
  CheckResults results;
  if (report) {
    if (!report->assess(std::move(a.rgb), std::move(b.rgb), clos, rows, landscape, parameters, window,
                        error)) {
      return fail(error);
    }
    results = {report->lumcolor_count(), report->contour_count()};
  } else {
    results = compare_image_pair(a, b, parameters);
  }
  // A negative count means a check could not run, so no verdict is given. When both counts are
  // negative, the luminance-colour message is the one shown.
  if (results.lumcolor < 0 || results.contour < 0) {
    FreeSpace_cuda_Export();
    return fail(results.lumcolor < 0 ? "the luminance-colour check failed; no verdict"
                                     : "the contour check failed; no verdict");
  }
  // Any nonzero count from either check, or a parallax failure, makes the pair fail.
  if (results.lumcolor != 0 || results.contour != 0 || parallax_fails(parallax)) {
    std::printf("\n\nQUORVA Result: \n The two input images can NOT form a comfortable single vision.\n\n");
  } else {
    std::printf("\n\nQUORVA Result: \n The two input images can form a comfortable single vision.\n\n");
  }
  // The images are released before the workspace is freed and the report written; the report gets
  // only the sizes and the parallax findings.
  b = {};
  a = {};
  std::printf("\n\n");
  FreeSpace_cuda_Export();
  if (report && !report->write(parameters, width, height, parallax, error)) return fail(error);
  // Both verdicts share this exit status; only errors return another.
  return kExitVerdict;
}

}  // namespace quorva
