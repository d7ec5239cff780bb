// The options of the judgement reach every pair of a batch: the mode, the compensated views and the QC pass.
// Each line is the report the single run writes for the same pair with the same options.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "quorvagpu/eye_timing.h"
#include "support/bmp_writer.h"
#include "support/program_run.h"
#include "support/stereo_scene.h"
#include "support/temp_dir.h"

namespace quorva {
namespace {

using nlohmann::json;

// At -d 640 one degree is 11.2 pixels: a comfortable scene, and one whose nearest rectangle lies beyond the
// comfortable range of one degree but within that of two.
test::StereoScene scene(int nearest_dx) {
  // SetUp calls this with -9 and -17 as the nearest rectangle's shift. Nine pixels lie under the
  // 11.2 of one degree, and seventeen lie between one degree and two (22.4). All the other
  // rectangle numbers are the same in both scenes.
  return test::make_stereo_scene(
      160, 120, {{0, 0, 0, 0, 3, 0, 21}, {30, 20, 60, 50, -5, 0, 22}, {70, 50, 50, 45, nearest_dx, 0, 23}});
}

// Parses every line as JSON. nlohmann::json::parse throws on any line that is not JSON, and that
// fails the test.
std::vector<json> json_lines(const std::string& text) {
  std::vector<json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// Splits on commas only, with no handling of quotes. getline yields nothing for an empty last
// field, so a row ending in ',' has it added back: 'a,b,' gives a, b and an empty field, which
// keeps each row as long as the header.
std::vector<std::string> csv_fields(const std::string& row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  if (!row.empty() && row.back() == ',') fields.emplace_back();
  return fields;
}

// name becomes the test name's suffix, options are appended to every run of the case, and verdicts
// holds what frames 1 and 2 must give.
struct OptionsCase {
  const char* name;
  std::vector<std::string> options;
  const char* verdicts[2];  // of the comfortable scene and of the one beyond one degree
};

class BatchJudgement : public testing::TestWithParam<OptionsCase> {
 protected:
  // Frame 1 holds the comfortable scene and frame 2 the scene beyond one degree. Each frame is
  // written as separate L and R files and as one S file with both eyes side by side, left first.
  void SetUp() override {
    const test::StereoScene pairs[] = {scene(-9), scene(-17)};
    for (int i = 0; i < 2; ++i) {
      const std::string number = std::to_string(i + 1);
      test::write_bmp(files_.file("L." + number + ".bmp"), pairs[i].first);
      test::write_bmp(files_.file("R." + number + ".bmp"), pairs[i].second);
      test::write_bmp(files_.file("S." + number + ".bmp"),
                      test::both_eyes(pairs[i].first, pairs[i].second, true));
    }
  }
  // The case's options go after the given arguments, so batch runs and single runs get the same
  // options. The program runs inside work_.
  test::ProgramRun run(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    return test::run_quorva(arguments, work_.path());
  }
  // Runs frames 1-2 as two sequences at -d 640. The extra argument chooses the output form, such
  // as --planes or --csv.
  test::ProgramRun batch(const std::string& more) {
    return run({"--left", files_.file("L.%d.bmp"), "--right", files_.file("R.%d.bmp"), "--frames", "1-2",
                "-d", "640", more});
  }
  // '--json -' makes the single run write its report to standard output, which is then parsed
  // whole.
  json single_report(int frame) {
    const std::string number = std::to_string(frame);
    const test::ProgramRun r = run({files_.file("L." + number + ".bmp"), files_.file("R." + number + ".bmp"),
                                    "-d", "640", "--json", "-"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return json::parse(r.out);
  }
  test::TempDir files_;
  test::TempDir work_;
};

// With --planes, each batch line must equal the single run's report for the same frame once
// 'frame' and 'seconds' are dropped. Each CSV row must agree with that report on verdict, mode,
// comfort and the two QC columns.
TEST_P(BatchJudgement, EachLineIsTheSingleRunsReportOfThePair) {
  const OptionsCase& c = GetParam();
  const test::ProgramRun lines = batch("--planes");
  ASSERT_EQ(lines.exit_status, 0) << lines.err;
  const std::vector<json> judged = json_lines(lines.out);
  ASSERT_EQ(judged.size(), 2u) << lines.out;
  const test::ProgramRun rows = batch("--csv");
  ASSERT_EQ(rows.exit_status, 0) << rows.err;
  std::istringstream csv(rows.out);
  std::string header;
  std::getline(csv, header);
  const std::vector<std::string> names = csv_fields(header);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    const json report = single_report(i + 1);
    json line = judged[i];
    line.erase("frame");
    line.erase("seconds");
    EXPECT_EQ(line, report);
    EXPECT_EQ(report["verdict"], c.verdicts[i]);

    std::string row;
    ASSERT_TRUE(std::getline(csv, row));
    const std::vector<std::string> fields = csv_fields(row);
    ASSERT_EQ(fields.size(), names.size()) << row;
    std::map<std::string, std::string> by_name;
    // Fields are matched by header name, so the order of the CSV columns does not matter.
    for (std::size_t f = 0; f < names.size(); ++f) by_name[names[f]] = fields[f];
    EXPECT_EQ(by_name["verdict"], c.verdicts[i]);
    EXPECT_EQ(by_name["mode"], report["mode"]);
    // The comfort column holds the report's comfort_degrees as JSON prints it, or is empty when
    // the report has no parallax section.
    EXPECT_EQ(by_name["comfort"],
              report.contains("parallax") ? report["parallax"]["comfort_degrees"].dump() : "");
    // qc_codes lists each distinct finding code once, in first-seen order, joined by ';', so codes
    // A, B, A give 'A;B'. Both QC columns are empty when the report has no QC section.
    std::string codes;
    std::set<std::string> seen;
    if (report.contains("qc")) {
      for (const json& finding : report["qc"]["findings"]) {
        const std::string code = finding["code"];
        if (seen.insert(code).second) codes += (codes.empty() ? "" : ";") + code;
      }
    }
    EXPECT_EQ(by_name["qc_status"], report.contains("qc") ? report["qc"]["status"].get<std::string>() : "");
    EXPECT_EQ(by_name["qc_codes"], codes);
  }
}

// A list that gives the options in its columns, and frames that hold both eyes side by side, judge each pair
// as the sequences of two files do, and so as the single run does.
TEST_P(BatchJudgement, ListsAndStereoFramesGiveTheSameLines) {
  const test::ProgramRun sequences = batch("--planes");
  ASSERT_EQ(sequences.exit_status, 0) << sequences.err;
  std::string header = "left\tright\tdisplay_resolution";
  // Starts with a tab because the two path cells come before it in each row.
  std::string values = "\t640";
  std::vector<std::string> flags;
  const std::vector<std::string>& options = GetParam().options;
  // Each '--name value' pair of the case becomes a list column 'name' holding that value in every
  // row, so '--parallax compensate --comfort 2' adds the columns parallax and comfort. '--qc'
  // takes no value, so it stays on the command line and skips the value step.
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i] == "--qc") {
      flags.push_back(options[i]);
      continue;
    }
    header += "\t" + options[i].substr(2);
    values += "\t" + options[i + 1];
    ++i;
  }
  std::string list = header + "\n";
  for (const char* number : {"1", "2"}) {
    list += files_.file(std::string("L.") + number + ".bmp") + "\t" +
            files_.file(std::string("R.") + number + ".bmp") + values + "\n";
  }
  // The temporary stream is flushed and closed at the end of this statement, before the list is
  // read.
  std::ofstream(files_.file("film.tsv")) << list;
  std::vector<std::string> listed{"--batch", files_.file("film.tsv"), "--planes"};
  listed.insert(listed.end(), flags.begin(), flags.end());
  const test::ProgramRun from_list = test::run_quorva(listed, work_.path());
  ASSERT_EQ(from_list.exit_status, 0) << from_list.err;
  // run appends the case's options, so the stereo frames are judged with them too.
  const test::ProgramRun stereo = run(
      {"--stereo", files_.file("S.%d.bmp"), "--layout", "sbs", "--frames", "1-2", "-d", "640", "--planes"});
  ASSERT_EQ(stereo.exit_status, 0) << stereo.err;
  const std::vector<json> expected = json_lines(sequences.out);
  const std::vector<json> from_columns = json_lines(from_list.out);
  const std::vector<json> from_frames = json_lines(stereo.out);
  ASSERT_EQ(from_columns.size(), 2u) << from_list.out;
  ASSERT_EQ(from_frames.size(), 2u) << stereo.out;
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("pair " + std::to_string(i + 1));
    json want = expected[i];
    json listed_line = from_columns[i];
    json framed_line = from_frames[i];
    // Frame numbers and timings may differ between the three runs, so they are left out of every
    // comparison.
    for (json* line : {&want, &listed_line, &framed_line}) {
      line->erase("frame");
      line->erase("seconds");
    }
    EXPECT_EQ(listed_line, want);
    // A stereo frame's inputs name one file and the sbs layout. Apart from that section, its line
    // must match the two-file line.
    EXPECT_EQ(framed_line["inputs"]["layout"], "sbs");
    EXPECT_EQ(framed_line["inputs"]["first"], files_.file("S." + std::to_string(i + 1) + ".bmp"));
    framed_line.erase("inputs");
    want.erase("inputs");
    EXPECT_EQ(framed_line, want);
  }
}

// Frame 1 forms in the compensated, wider-comfort and qc cases. Frame 2 forms only with the
// comfort widened to 2 degrees. Each case's name becomes the suffix of its test names.
INSTANTIATE_TEST_SUITE_P(
    Options, BatchJudgement,
    testing::Values(OptionsCase{"same_positions", {}, {"can NOT form", "can NOT form"}},
                    OptionsCase{"screening_mode", {"--mode", "fast"}, {"can NOT form", "can NOT form"}},
                    OptionsCase{"compensated", {"--parallax", "compensate"}, {"can form", "can NOT form"}},
                    OptionsCase{"compensated_wider_comfort_screening",
                                {"--parallax", "compensate", "--comfort", "2", "--mode", "fast"},
                                {"can form", "can form"}},
                    OptionsCase{"qc", {"--qc"}, {"can form", "can NOT form"}}),
    [](const testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

// Input files and the working directory are kept apart, so a test can check that a run created
// nothing where it ran.
class BatchJudgementOptions : public testing::Test {
 protected:
  test::ProgramRun run(const std::vector<std::string>& arguments) {
    return test::run_quorva(arguments, work_.path());
  }
  test::TempDir files_;
  test::TempDir work_;
};

// No image is written in this test, so each refusal must come before any pair is read. Each one
// must exit with status 2, print the single run's message followed by the batch usage on standard
// error, leave standard output empty and create no file in the work directory.
TEST_F(BatchJudgementOptions, OptionsThatDoNotFitAreRefusedInTheSingleRunsWords) {
  const struct {
    std::vector<std::string> options;
    const char* message;
  } cases[] = {
      {{"--mode", "slow"}, "--mode slow: the mode must be fast or exact"},
      {{"--parallax", "sideways"}, "--parallax sideways: the mode is compensate or none"},
      {{"--comfort", "0"},
       "--comfort 0: the comfortable range is a number of degrees above 0 and at most 10"},
      {{"--qc", "--parallax", "none"},
       "--qc: the QC pass matches the views, so it cannot be had with --parallax none"},
      {{"--qc-limits", "limits.json"}, "--qc-limits: limits are used only with --qc"},
      {{"--disparity-out", "d.tif"}, "'--disparity-out' is not an option of a batch run"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{
        "--left", files_.file("L.%d.bmp"), "--right", files_.file("R.%d.bmp"), "--frames", "1-2"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const test::ProgramRun r = run(arguments);
    EXPECT_EQ(r.exit_status, 2) << c.message;
    EXPECT_EQ(r.err.rfind("QUORVA: " + std::string(c.message) + "\nbatch usage:\n", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(work_.entries().empty());
}

// The first run judges frame 1 into results.csv with fast mode and compensation. both changes the
// frame argument to 1-2 and adds --resume. other_mode drops the last three arguments of both
// (--mode, fast, --resume) and adds --resume back, so it differs only in the mode.
TEST_F(BatchJudgementOptions, AResumedFileIsContinuedOnlyWithTheOptionsItWasJudgedWith) {
  const test::StereoScene pair = scene(-9);
  for (const char* frame : {"1", "2"}) {
    test::write_bmp(files_.file(std::string("L.") + frame + ".bmp"), pair.first);
    test::write_bmp(files_.file(std::string("R.") + frame + ".bmp"), pair.second);
  }
  const std::string out = files_.file("results.csv");
  const std::vector<std::string> first_frame{"--left",     files_.file("L.%d.bmp"),
                                             "--right",    files_.file("R.%d.bmp"),
                                             "--frames",   "1-1",
                                             "-d",         "640",
                                             "--csv",      "--out",
                                             out,          "--parallax",
                                             "compensate", "--mode",
                                             "fast"};
  ASSERT_EQ(run(first_frame).exit_status, 0);
  std::vector<std::string> both = first_frame;
  // Index 5 is the value that follows --frames.
  both[5] = "1-2";
  both.push_back("--resume");
  std::vector<std::string> other_mode = both;
  other_mode.resize(other_mode.size() - 3);  // without --mode fast
  other_mode.push_back("--resume");
  const std::string before = [&] {
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // Refused with status 2, naming the options the file was judged with and those of this run. The
  // file's bytes must stay exactly as they were.
  const test::ProgramRun refused = run(other_mode);
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_NE(refused.err.find(
                "judged with -s 2 -l 160 -d 640 -r 1 --mode fast --parallax compensate --comfort 1, "
                "and this run judges it with -s 2 -l 160 -d 640 -r 1 --parallax compensate --comfort 1"),
            std::string::npos)
      << refused.err;
  std::ifstream after(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before);
  const test::ProgramRun resumed = run(both);
  EXPECT_EQ(resumed.exit_status, 0) << resumed.err;
  std::ifstream done(out);
  const std::string text(std::istreambuf_iterator<char>(done), {});
  // Three newlines: the CSV header and the rows of frames 1 and 2.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
}

// The right eye is the left eye's camera position plus 3, taken lag frames earlier. With no lag,
// no row may flag eyes_out_of_step. With a lag of one, rows from frame EyeTiming::kFramesNeeded on
// must flag it and earlier rows must not. Both lags write the same file names, so the second pass
// replaces the first pass's frames.
TEST_F(BatchJudgementOptions, WithQcASequenceWhoseSecondEyeLagsSaysSoOnceItsMotionTells) {
  constexpr int kFrames = 16;
  for (const int lag : {0, 1}) {
    for (int frame = 1; frame <= kFrames; ++frame) {
      const std::string number = std::to_string(frame);
      test::write_bmp(files_.file("L." + number + ".bmp"),
                      test::soft_scene(192, 108, test::camera_position(frame, 4)));
      test::write_bmp(files_.file("R." + number + ".bmp"),
                      test::soft_scene(192, 108, test::camera_position(frame - lag, 4) + 3));
    }
    const test::ProgramRun r = run({"--left", files_.file("L.%d.bmp"), "--right", files_.file("R.%d.bmp"),
                                    "--frames", "1-16", "-d", "320", "--qc", "--csv"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    std::istringstream rows(r.out);
    std::string row;
    std::getline(rows, row);  // the header
    for (int frame = 1; frame <= kFrames; ++frame) {
      ASSERT_TRUE(std::getline(rows, row));
      const bool found = row.find("eyes_out_of_step") != std::string::npos;
      // Frames before an answer can be had say nothing of it.
      EXPECT_EQ(found, lag == 1 && frame >= EyeTiming::kFramesNeeded) << "lag " << lag << ": " << row;
    }
  }
}

}  // namespace
}  // namespace quorva
