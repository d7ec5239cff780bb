// QUORVA given one file that holds both eyes, run as a user runs it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/bmp_writer.h"
#include "support/image_file_writer.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace quorva {
namespace {

using test::ProgramRun;

// Everything after the line that names the inputs.
std::string after_measuring_line(const std::string& out) {
  // Returns the text after the end of the first line containing "Measuring ", or an empty string
  // if that line is missing; reports whose input lines differ can then be compared on the rest.
  const std::size_t at = out.find("Measuring ");
  return at == std::string::npos ? "" : out.substr(out.find('\n', at) + 1);
}

// Each test gets two eyes that differ only by a dark bar, a temporary folder for input images, and
// a separate temporary folder used as the program's working directory.
class StereoProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    // Landscape eyes, so that the pair is also turned to portrait after the split; the right eye sees a dark
    // bar that the left does not.
    left_ = test::soft_scene(168, 126, 0);
    right_ = left_;
    // The bar covers rows 40–43 and columns 50–69, set to black in all three channels.
    for (int y = 40; y < 44; ++y) {
      for (int x = 50; x < 70; ++x) std::fill_n(right_.at(x, y), 3, 0);
    }
  }
  std::string write(const std::string& name, const test::RgbImage& image) {
    std::string error;
    // Stores the image at 8 bits per channel and returns the path, so callers can pass it straight
    // to the program.
    EXPECT_TRUE(test::write_image_file(images_.file(name), {test::stored_8bit(image)}, error)) << error;
    return images_.file(name);
  }
  test::RgbImage side_by_side(const test::RgbImage& a, const test::RgbImage& b) {
    // The frame is twice as wide as one eye, with a on the left half and b on the right; b is read
    // with a's width, so both must be the same size.
    test::RgbImage frame = test::uniform_image(2 * a.width, a.height, 0, 0, 0);
    for (int y = 0; y < a.height; ++y) {
      // Each copy_n moves one full row: 3 bytes per pixel times the eye's width.
      std::copy_n(a.at(0, y), 3 * a.width, frame.at(0, y));
      std::copy_n(b.at(0, y), 3 * a.width, frame.at(a.width, y));
    }
    return frame;
  }
  ProgramRun run(const std::vector<std::string>& arguments) {
    return test::run_quorva(arguments, work_.path());
  }

  test::TempDir images_;
  test::TempDir work_;
  test::RgbImage left_;
  test::RgbImage right_;
};

TEST_F(StereoProgramTest, ASideBySideFileGivesTheReportOfItsTwoEyesAsBmps) {
  test::write_bmp(images_.file("left.bmp"), left_);
  test::write_bmp(images_.file("right.bmp"), right_);
  // The same eyes given as two BMP files produce the reference report for comparison.
  const ProgramRun bmps = run({images_.file("left.bmp"), images_.file("right.bmp"), "-d", "640"});
  const std::string pair = write("pair.png", side_by_side(left_, right_));
  const ProgramRun sbs = run({pair, "--layout", "sbs", "-d", "640"});
  EXPECT_EQ(sbs.exit_status, 0) << sbs.err;
  EXPECT_EQ(sbs.err, "");
  EXPECT_NE(sbs.out.find("Measuring " + pair + " (--layout sbs)\n"), std::string::npos) << sbs.out;
  EXPECT_NE(sbs.out.find("can NOT form"), std::string::npos) << sbs.out;
  // Apart from the line that names the inputs, splitting the PNG must produce the same report as
  // the two BMPs, so the split adds nothing to the measurement.
  EXPECT_EQ(after_measuring_line(sbs.out), after_measuring_line(bmps.out));
}

TEST_F(StereoProgramTest, TheReportRecordsTheLayoutAndTheSwap) {
  test::write_bmp(images_.file("left.bmp"), left_);
  test::write_bmp(images_.file("right.bmp"), right_);
  // The BMPs are given in right-then-left order, which is what --swap should produce from the
  // side-by-side file.
  const ProgramRun bmps =
      run({images_.file("right.bmp"), images_.file("left.bmp"), "-d", "640", "--json", "-"});
  const std::string pair = write("pair.png", side_by_side(left_, right_));
  const ProgramRun sbs = run({pair, "--layout", "sbs", "--swap", "-d", "640", "--json", "-"});
  ASSERT_EQ(sbs.exit_status, 0) << sbs.err;
  const auto from_pair = nlohmann::json::parse(sbs.out);
  const auto from_bmps = nlohmann::json::parse(bmps.out);
  EXPECT_EQ(from_pair["inputs"]["layout"], "sbs");
  EXPECT_EQ(from_pair["inputs"]["swapped"], true);
  EXPECT_EQ(from_bmps["inputs"]["layout"], "two files");
  EXPECT_EQ(from_bmps["inputs"]["swapped"], false);
  // The measurement sections must match, while the inputs section records how the eyes were
  // obtained.
  EXPECT_EQ(from_pair["lumcolor"], from_bmps["lumcolor"]);
  EXPECT_EQ(from_pair["contour"], from_bmps["contour"]);
}

TEST_F(StereoProgramTest, ALayoutThatIsMissingOrUnknownIsNamedBeforeTheUsage) {
  const std::string pair = write("pair.png", side_by_side(left_, right_));
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{pair, "--layout", "diagonal"},
       "QUORVA: --layout diagonal: the layout must be sbs, sbs-half, ou, ou-half, mpo or auto\n"},
      {{pair, "--layout", "SBS"},
       "QUORVA: --layout SBS: the layout must be sbs, sbs-half, ou, ou-half, mpo or auto\n"},
      {{pair, "--layout"}, "QUORVA: --layout: the option needs a value\n"},
      {{"--layout", "sbs", pair}, "QUORVA: --layout: the image file's name comes first\n"},
  };
  const ProgramRun help = run({"--help"});
  EXPECT_NE(help.out.find("--layout L   sbs, sbs-half"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--swap "), std::string::npos) << help.out;
  for (const auto& c : cases) {
    const ProgramRun r = run(c.arguments);
    // Argument errors exit with 2 and print the usage, unlike the unreadable-file errors below,
    // which exit with 1.
    EXPECT_EQ(r.exit_status, 2) << c.arguments[1];
    EXPECT_NE(r.out.find("usage:"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(StereoProgramTest, AFileThatIsNotWhatItsLayoutSaysIsOneErrorLineAndNoVerdict) {
  // A 101-pixel width cannot be halved, and its size matches no known layout, so "auto" also
  // fails.
  const std::string odd = write("odd.png", test::soft_scene(101, 60, 0));
  const std::string jpeg = images_.file("plain.jpg");
  std::string error;
  ASSERT_TRUE(test::write_image_file(jpeg, {test::stored_8bit(left_)}, error)) << error;
  const std::string cut = images_.file("cut.png");
  std::vector<std::uint8_t> bytes = test::read_file(write("whole.png", side_by_side(left_, right_)));
  // Halving the bytes leaves a PNG whose image data ends early.
  bytes.resize(bytes.size() / 2);
  test::write_file(cut, bytes);
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{odd, "--layout", "sbs"},
       "QUORVA: cannot split '" + odd +
           "' into two eyes: its width of 101 pixels does not split evenly into two "
           "eyes side by side\n"},
      {{jpeg, "--layout", "mpo"},
       "QUORVA: cannot read image '" + jpeg +
           "': no multi-picture index (an APP2 \"MPF\" segment) before the image data\n"},
      {{odd, "--layout", "auto"},
       "QUORVA: cannot tell the stereo layout of '" + odd +
           "' (101 x 60 pixels, not an MPO or multi-view file); give --layout sbs, "
           "sbs-half, ou, ou-half or mpo\n"},
      {{cut, "--layout", "sbs"}, "QUORVA: cannot read image '" + cut + "': Read error: hit end of file\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun r = run(c.arguments);
    EXPECT_EQ(r.exit_status, 1) << c.arguments[0];
    EXPECT_EQ(r.err, c.err);
    // A failed input gives no result section at all.
    EXPECT_EQ(r.out.find("QUORVA Result"), std::string::npos) << r.out;
  }
}

// OpenImageIO is loaded only for files other than BMP: a run on BMPs fits in a small address space, and a PNG
// that cannot be read there is one error line, not a crash.
TEST_F(StereoProgramTest, TheFormatsModuleThatCannotBeLoadedIsAnErrorLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves terabytes of address space, so no limit can apply";
#endif
  test::ProgramLimits limits;
  // 64 << 20 bytes is 64 MiB of address space.
  limits.address_space_bytes = std::uint64_t{64} << 20;
  const std::string pair = write("pair.png", side_by_side(left_, right_));
  const ProgramRun r = test::run_quorva({pair, "--layout", "sbs"}, work_.path(), limits);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(
      r.err.rfind("QUORVA: cannot read image '" + pair + "': the OpenImageIO module cannot be loaded (", 0),
      0u)
      << r.err;
  // The only newline is the last character, so the error is exactly one line.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.out.find("QUORVA Result"), std::string::npos);
}

}  // namespace
}  // namespace quorva
