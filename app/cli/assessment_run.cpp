/*
 * Runs one assessment of a pair from the command line to the verdict, and writes the findings
 * report when one is asked for. Before any image is read, the run checks that no output file is
 * also an input, reads the QC limits and opens the report and disparity files; only then is the
 * session created, and a command line that failed to parse is reported after that. The eyes are
 * read with an admission check on their header sizes and judged through SingleRunSteps, which
 * prints the text report as the judgement goes. A stop request is looked for after reading and
 * after judging, and it replaces any error with a stopped run.
 */
#include "cli/assessment_run.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/pair_progress.h"
#include "cli/run_parameters.h"
#include "inputs/stereo_input.h"
#include "judging/pair_admission.h"
#include "judging/qc_limits_file.h"
#include "judging/stop_request.h"
#include "quorvagpu/judgement.h"
#include "report/disparity_image_output.h"
#include "report/findings_report.h"
#include "report/output_file.h"
#include "report/output_paths.h"
#include "report/parallax_text.h"
#include "report/qc_text.h"
#include "report/verdict_reasons.h"

namespace quorva {
namespace {

// Standard output is flushed first, so the report printed so far comes before the message on a
// shared terminal. The status is returned so that a caller can write `return fail(...)`.
int fail(const std::string& message, int status = kExitFailure) {
  std::fflush(stdout);
  std::fprintf(stderr, "QUORVA: %s\n", message.c_str());
  return status;
}

// The text report as the judgement goes, around the compensated mode's matching and QC pass.
class SingleRunSteps : public JudgementSteps {
 public:
  // Only references are held: the parameters, session, progress line and disparity file must
  // outlive the steps, as they do in run_assessment.
  SingleRunSteps(const RunParameters& parameters, Session& session, PairProgress& progress,
                 OutputFile& disparity)
      : parameters_(parameters), session_(session), progress_(progress), disparity_(disparity) {}

  void portrait(int clos, int rows) override { std::printf("clos: %d    rows: %d\n\n", clos, rows); }

  void prepared(const ViewingGeometry& geometry) override {
    // The rate printed is the one used_sampling_rate settles on for the geometry's window, which
    // may differ from the `-s` value given; the long-run note about it goes to standard error only
    // when that is a terminal.
    const int Sampe_rate = used_sampling_rate(parameters_.Sampe_rate, geometry.windowsize);
    const std::string note = long_run_note(Sampe_rate);
    if (!note.empty() && isatty(STDERR_FILENO)) std::fprintf(stderr, "QUORVA: note: %s\n", note.c_str());
    std::printf("Sampe_rate=%d\n", Sampe_rate);
    std::printf("Highest_Lum=%f\n", static_cast<double>(parameters_.Highest_Lum));
    std::printf("Display_Resolution=%d\n", parameters_.Display_Resolution);
    std::printf("Ratio=%f\n", static_cast<double>(parameters_.Ratio));
  }

  Status matched(const ParallaxReport& report) override {
    std::string error;
    // With --disparity-out the map is written before the findings are printed, and a failed write
    // returns a failed status that stops the judgement before the checks.
    if (!parameters_.disparity_out.empty() && !write_disparity_image(disparity_, report.findings, error)) {
      return failed(error);
    }
    print_parallax_findings(report);
    return {};
  }

  void qc_assessed(const StereoQc& qc) override { print_qc_block(qc); }

  void checking(const ViewingGeometry& geometry) override {
    std::printf("QUORVA assessment processing......\n");
    // The progress line follows the session's sampling offsets from here on, with the geometry's
    // range of levels.
    progress_.follow(session_, geometry.startlevel, geometry.endlevel);
  }

 private:
  const RunParameters& parameters_;
  Session& session_;
  PairProgress& progress_;
  OutputFile& disparity_;
};

// Every file the command line asks to write, as the user named it.
std::vector<RequestedOutput> requested_outputs(const RunParameters& parameters) {
  // Each entry pairs the option's name with the path the user gave, so that outputs_kept_apart can
  // say which option clashes.
  std::vector<RequestedOutput> outputs;
  if (!parameters.json_path.empty()) outputs.push_back({"--json", parameters.json_path});
  if (!parameters.map_path.empty()) outputs.push_back({"--map", parameters.map_path});
  if (!parameters.disparity_out.empty()) {
    outputs.push_back({"--disparity-out", parameters.disparity_out});
  }
  return outputs;
}

// Ends a run that a termination signal stopped: no verdict, whole lines only.
int stopped() {
  std::fflush(stdout);
  std::fprintf(stderr, "QUORVA: %s; no verdict\n", stop_reason());
  return stopped_exit_status();
}

}  // namespace

int run_assessment(int argc, const char* const* argv) {
  // Termination signals are caught before anything else, so a stop during reading or judging is
  // seen by stop_requested.
  catch_stop_requests();
  RunParameters parameters;
  std::string usage_error;
  std::vector<std::string> warnings;
  // Warnings are printed whether or not the line parsed; a parse failure is only acted on once the
  // session exists.
  const bool parsed = parse_command_line(argc, argv, parameters, &usage_error, &warnings);
  print_warnings(warnings);
  if (parameters.help || parameters.version) {
    parameters.help ? print_help() : print_version();
    return kExitInformation;
  }
  std::string error;
  // The inputs include bmp2 even when a layout leaves it empty, and the QC limits file when one is
  // named.
  std::vector<std::string> inputs{parameters.bmp1, parameters.bmp2};
  if (!parameters.qc_limits.empty()) inputs.push_back(parameters.qc_limits);
  if (parsed && !outputs_kept_apart(requested_outputs(parameters), inputs, error)) {
    return fail(error, kExitUsage);
  }
  QcLimits limits;
  // Without --qc-limits, `limits` keeps its default-constructed levels.
  if (parsed && !parameters.qc_limits.empty() && !read_qc_limits(parameters.qc_limits, limits, error)) {
    return fail(error);
  }
  // With --json or --map, the checks gather the findings for the report and the map.
  std::unique_ptr<FindingsReport> report;
  // The report object exists only with --json or --map, and its presence later decides that the
  // checks keep everything.
  if (parsed && parameters.wants_findings()) {
    report = std::make_unique<FindingsReport>();
    if (!report->open(parameters.json_path, parameters.map_path, error)) return fail(error);
  }
  OutputFile disparity;
  if (parsed && !parameters.disparity_out.empty() && !disparity.open(parameters.disparity_out, error)) {
    return fail(error);
  }
  // The session chooses the device and prints what the library's exports print.
  auto session = std::make_unique<Session>(standard_streams());
  // A session that fails to start ends the run without a message of its own here.
  if (!session->status().ok) return kExitFailure;
  session->set_stop_flag(stop_flag());
  if (!parsed) {
    // fail prints the usage error and its return value is dropped; the exit status is kExitUsage
    // either way, and a bare command line prints only the usage text.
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
  // The pair is admitted from the headers, before any pixel is decoded.
  Status admission;
  // The lambda keeps admit_pair's whole status in `admission` and gives the reader only its
  // message. After a failed read, `admission.ok` tells a pair refused at admission, which exits
  // with the admission's own status, from a failed read, which exits with kExitFailure.
  const EyeSizeCheck admit = [&](std::int64_t eye_width, std::int64_t eye_height, std::uint64_t reading) {
    admission = admit_pair(eye_width, eye_height, parameters, reading);
    return admission.message;
  };
  if (!read_eye_images(parameters.bmp1, parameters.bmp2, parameters.layout, parameters.swap_eyes, a, b, error,
                       admit)) {
    // A stop during reading is reported as a stopped run, not as the read error it caused.
    if (stop_requested() != 0) return stopped();
    return fail(error, admission.ok ? kExitFailure : exit_status_of(admission));
  }
  if (stop_requested() != 0) return stopped();
  PairProgress progress;
  SingleRunSteps steps(parameters, *session, progress, disparity);
  Judgement judgement;
  const Status judged =
      session->judge(a, b, parameters, limits, report != nullptr ? Keeping::kEverything : Keeping::kReasons,
                     judgement, &steps);
  // The progress line is cleared before any further output, also when the judgement failed.
  progress.finish();
  if (!judged.ok) return stop_requested() != 0 ? stopped() : fail(judged.message, exit_status_of(judged));
  if (!judgement.can_form()) {
    std::printf("\n\nQUORVA Result: \n The two input images can NOT form a comfortable single vision.\n\n");
  } else {
    std::printf("\n\nQUORVA Result: \n The two input images can form a comfortable single vision.\n\n");
  }
  std::printf("\n\n");
  const std::string reason = verdict_reason(judgement.findings, judgement.parallax_report());
  if (!reason.empty()) std::printf("Why: %s\n\n", reason.c_str());
  // The session is destroyed before the report is written; the report then takes the findings and
  // both eyes' pixels by move.
  session.reset();
  if (!report) return kExitVerdict;
  report->keep(std::move(judgement.findings), std::move(a.rgb), std::move(b.rgb));
  const RunContext run{parameters.bmp1,
                       parameters.bmp2,
                       judgement.width,
                       judgement.height,
                       parameters.Display_Resolution,
                       parameters.Ratio,
                       stereo_layout_name(parameters.layout),
                       parameters.swap_eyes,
                       judgement.parallax_report(),
                       judgement.qc_report()};
  if (!report->write(run, error)) return fail(error);
  return kExitVerdict;
}

}  // namespace quorva
