// --qc and --qc-limits run as a user runs them: the QC block of the text report, the qc part of the JSON
// report, the verdict left as it is, and the options and limit files refused with their reasons.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/program_fixture.h"
#include "support/qc_scene.h"

namespace quorva {
namespace {

// Each test gets a freshly rendered pair written as two BMP files, and then starts the program
// through the fixture's run with those files first, so the options are all that differ between
// runs.
class QcProgramTest : public test::ProgramFixture {
 protected:
  // A landscape pair (so the checks turn it to portrait) whose second eye is 3 pixels low, 8 % too red and
  // has a dark spot of dust at (100, 60).
  void SetUp() override {
    test::QcPair pair = test::render_qc_pair(360, 240, test::ordinary_layers(360, 240), {3, 0, 1});
    const double gain[3] = {1.08, 1, 1};
    const double offset[3] = {0, 0, 0};
    test::grade(pair.second, gain, offset);
    // The mark goes in after the grading, so it takes no part in the red gain; the JSON test looks
    // for it at (104, 57) in the first eye's pixels.
    test::mark_disc(pair.second, 100, 60, 3, 0.2);
    left_ = image("left.bmp", pair.first);
    right_ = image("right.bmp", pair.second);
  }
  // The arguments are always the two images and "-d 640", followed by the options in the order
  // given.
  test::ProgramRun run_with(std::vector<std::string> options) {
    std::vector<std::string> arguments{left_, right_, "-d", "640"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return run(arguments);
  }
  // Everything from the first "QUORVA Result" to the end. If the text is absent, find returns npos
  // and substr throws std::out_of_range.
  std::string verdict_of(const std::string& out) { return out.substr(out.find("QUORVA Result")); }

  std::string left_;
  std::string right_;
};

// --qc is checked against a "--parallax compensate" run because the QC pass matches the views; the
// verdicts of the two runs must be identical to the last character.
TEST_F(QcProgramTest, TheTextReportGainsTheQcBlockAndKeepsItsVerdict) {
  const test::ProgramRun qc = run_with({"--qc"});
  ASSERT_EQ(qc.exit_status, 0) << qc.err;
  const test::ProgramRun compensated = run_with({"--parallax", "compensate"});
  ASSERT_EQ(compensated.exit_status, 0) << compensated.err;
  EXPECT_EQ(verdict_of(qc.out), verdict_of(compensated.out));
  // After the parallax lines, before the checks run.
  const std::size_t parallax = qc.out.find("Unreliable (interpolated)");
  const std::size_t block = qc.out.find("QC: faults;");
  ASSERT_NE(block, std::string::npos) << qc.out;
  EXPECT_LT(parallax, block);
  EXPECT_LT(block, qc.out.find("QUORVA assessment processing"));
  EXPECT_NE(qc.out.find("QC geometry: vertical offset 3.0"), std::string::npos) << qc.out;
  EXPECT_NE(qc.out.find("QC fault vertical_misalignment (second eye): the second eye sees the picture 3.0"),
            std::string::npos)
      << qc.out;
  EXPECT_NE(qc.out.find("Correction: move the second eye up by 3.0"), std::string::npos) << qc.out;
  EXPECT_NE(qc.out.find("QC warning colour_mismatch (second eye): the second eye's red"), std::string::npos)
      << qc.out;
  // Without --qc, the letters "QC" must not appear anywhere in the output.
  EXPECT_EQ(compensated.out.find("QC"), std::string::npos);
}

TEST_F(QcProgramTest, TheJsonReportHoldsTheMeasuresAndFindingsInTheUsersFrame) {
  const std::string path = images_.file("report.json");
  // --json takes the report's path as its next argument; the file is parsed afterwards.
  const test::ProgramRun r = run_with({"--qc", "--json", path});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(test::read_file(path));
  EXPECT_EQ(j["version"], 2);
  EXPECT_TRUE(j["inputs"]["transposed"].get<bool>());
  EXPECT_TRUE(j.contains("parallax") && j.contains("lumcolor") &&
              j.contains("contour"));  // version 1's fields
  const nlohmann::json& qc = j["qc"];
  EXPECT_EQ(qc["status"], "faults");
  // There must be more than 100 textured points, so the geometry and colour figures below rest on
  // enough matches.
  EXPECT_GT(qc["confidence"]["textured_points"].get<int>(), 100);
  EXPECT_NEAR(qc["geometry"]["vertical_offset_px"].get<double>(), 3, 0.25);
  EXPECT_NEAR(qc["geometry"]["scale"].get<double>(), 1, 0.002);
  // The tolerance is 1 % of 1.08, the red gain that SetUp put into the second eye.
  EXPECT_NEAR(qc["colour"]["gain"][0].get<double>(), 1.08, 0.0108);
  EXPECT_NEAR(qc["colour"]["gain"][1].get<double>(), 1.0, 0.01);
  EXPECT_TRUE(qc["parallax"].contains("convergence_shift_px"));
  EXPECT_TRUE(qc["sharpness_ratio"].is_number());
  bool dust = false;
  // Every finding must carry all nine fields, whatever its code; only one_eye_difference findings
  // are then checked for where they lie.
  for (const nlohmann::json& f : qc["findings"]) {
    for (const char* field :
         {"code", "severity", "eye", "message", "value", "limit", "correction", "regions", "term"})
      EXPECT_TRUE(f.contains(field)) << f.dump();
    if (f["code"] != "one_eye_difference") continue;
    EXPECT_EQ(f["eye"], "second");
    const nlohmann::json& box = f["regions"][0];
    // The dust lies at (100, 60) of the second eye, on the box it sees 4 pixels to the left and 3 low: in the
    // first eye's pixels, at (104, 57).
    dust = box["x"].get<int>() <= 104 && box["x"].get<int>() + box["width"].get<int>() > 104 &&
           box["y"].get<int>() <= 57 && box["y"].get<int>() + box["height"].get<int>() > 57;
  }
  // Each one_eye_difference finding overwrites dust, so the last one decides; with no such
  // finding, dust stays false.
  EXPECT_TRUE(dust) << qc["findings"].dump();
}

// The 3-pixel offset has its fault level set to null, and the colour and one-eye contrast levels
// are lifted, so the same pair that gives "faults" above must report "QC: pass;".
TEST_F(QcProgramTest, ALimitsFileChangesTheLevels) {
  const std::string limits = images_.file("limits.json");
  // The adjacent raw strings join into a single JSON object.
  const std::string text =
      R"({"vertical_offset": {"warning": 0.5, "fault": null}, "colour": {"warning": 10, "fault": 20}, )"
      R"("one_eye_contrast": )"
      R"({"warning": 250, "fault": 255}})";
  test::write_file(limits, std::vector<std::uint8_t>(text.begin(), text.end()));
  const test::ProgramRun r = run_with({"--qc", "--qc-limits", limits});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("QC: pass;"), std::string::npos) << r.out;
}

// Each case stands for one refused command line. "LIMITS" in options is replaced by the path of
// limits.json, and message only has to appear somewhere in stderr.
struct RefusedCase {
  const char* name;
  std::vector<std::string> options;
  const char* limits_text;  // written to limits.json when not null
  // The cases expect 2 for options that cannot go together and 1 for a limits file that is missing
  // or malformed.
  int status;
  const char* message;
};

class QcOptionsRefused : public test::ProgramFixture, public testing::WithParamInterface<RefusedCase> {};

TEST_P(QcOptionsRefused, WithTheReasonAndNothingWritten) {
  const RefusedCase& c = GetParam();
  const std::string left = image("left.bmp", test::soft_scene(120, 100, 0));
  const std::string right = image("right.bmp", test::soft_scene(120, 100, 2));
  const std::string limits = images_.file("limits.json");
  // With a null limits_text no file is written, so "limits_missing" points the program at a path
  // that does not exist.
  if (c.limits_text)
    test::write_file(limits,
                     std::vector<std::uint8_t>(c.limits_text, c.limits_text + std::strlen(c.limits_text)));
  std::vector<std::string> arguments{left, right, "-d", "640", "--json", images_.file("report.json")};
  for (const std::string& o : c.options) arguments.push_back(o == "LIMITS" ? limits : o);
  const test::ProgramRun r = run(arguments);
  // The status is checked first, and stderr is printed on failure so that the refusal's text can
  // be seen.
  EXPECT_EQ(r.exit_status, c.status) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  // A refused run must stop before the verdict is printed and before report.json is created, even
  // though --json was given.
  EXPECT_EQ(r.out.find("QUORVA Result"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(images_.file("report.json")));
}

// The lambda names each instance after its case's name, so these names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, QcOptionsRefused,
    testing::Values(
        RefusedCase{"qc_with_parallax_none",
                    {"--qc", "--parallax", "none"},
                    nullptr,
                    2,
                    "QUORVA: --qc: the QC pass matches the views, so it cannot be had with --parallax none"},
        RefusedCase{"limits_without_qc",
                    {"--qc-limits", "LIMITS"},
                    "{}",
                    2,
                    "QUORVA: --qc-limits: limits are used only with --qc"},
        RefusedCase{"limits_missing", {"--qc", "--qc-limits", "LIMITS"}, nullptr, 1, "': cannot be read"},
        RefusedCase{"limits_not_json",
                    {"--qc", "--qc-limits", "LIMITS"},
                    "rotation: 1",
                    1,
                    "is not a JSON object of measures"},
        RefusedCase{"unknown_measure",
                    {"--qc", "--qc-limits", "LIMITS"},
                    R"({"tilt": {"warning": 1}})",
                    1,
                    "'tilt' is not a measure with limits"},
        RefusedCase{"negative_level",
                    {"--qc", "--qc-limits", "LIMITS"},
                    R"({"rotation": {"warning": -1}})",
                    1,
                    "'rotation': \"warning\" must be a finite number of 0 or more"},
        RefusedCase{"warning_above_fault",
                    {"--qc", "--qc-limits", "LIMITS"},
                    R"({"scale": {"warning": 3, "fault": 2}})",
                    1,
                    "'scale': the warning level is above the fault level"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorva
