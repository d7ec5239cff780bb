// The program run as a user runs it: a separate process on files the test writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

#include "support/bmp_writer.h"
#include "support/image_file_writer.h"
#include "support/pipe_feed.h"
#include "support/program_fixture.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_run.h"

namespace quorva {
namespace {

using test::ProgramRun;

// Every run's standard output is compared with the device line plus this text character for
// character, so any change to the program's wording, spelling, spacing or blank lines must be made
// here too.
const char* const kUsage =
    "usage:\n QUORVA.exe bmp1 bmp2 -s Sampe_rate -l Highest_Lum -d Display_Resolution -r Ratio\n\n"
    "Optional parameters:\nSampe_rate:default is 2, will be automatically rounded to window size if input is "
    "very large \nHighest_Lum:default is 160(cd/m^2), should be highest luminance of current display setting "
    "\nDisplay_Resolution:default is 1280 \nRatio:default is 1.0, should be viewing distance divided by "
    "display "
    "width\n\n";
// Printed first on standard output in every run these tests make, even before the usage text, so
// each expected output begins with it.
const char* const kDeviceLine = "Using device with major 1, minor 3 !\n";

// The fixture supplies the images_ and work_ folders and the run, image and run_quorva helpers
// used throughout; this class adds only the check that nothing was written beside the inputs.
class ProgramTest : public test::ProgramFixture {
 protected:
  void expect_images_folder_holds(std::vector<std::string> names) {
    // The expected names are sorted, so callers may list them in any order; the comparison holds
    // only while entries() lists names in that same sorted order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(images_.entries(), names) << "the program wrote beside its inputs";
  }
};

TEST_F(ProgramTest, WithoutTwoFileNamesPrintsTheUsage) {
  // Neither no names nor a single name is enough: both end with status 2 and nothing on standard
  // output but the device line and the usage.
  for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"left.bmp"}}) {
    const ProgramRun r = run(arguments);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, std::string(kDeviceLine) + kUsage);
  }
}

TEST_F(ProgramTest, BadOptionsPrintTheUsageBeforeTouchingAnyFile) {
  // Covers a zero, a non-number, negative values, nan, inf, an option left without its value (the
  // trailing -s) and an unknown long option with a value.
  const std::vector<std::vector<std::string>> bad{{"-s", "0"},   {"-s", "x"},          {"-d", "-1"},
                                                  {"-l", "-5"},  {"-r", "-0.5"},       {"-l", "nan"},
                                                  {"-r", "inf"}, {"-d", "1280", "-s"}, {"--mode", "quick"}};
  for (const auto& options : bad) {
    // The two files do not exist, so status 2 rather than 1 shows the options are checked before
    // either file is opened.
    std::vector<std::string> arguments{"missing1.bmp", "missing2.bmp"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramRun r = run(arguments);
    EXPECT_EQ(r.exit_status, 2) << options[0];
    EXPECT_EQ(r.out, std::string(kDeviceLine) + kUsage) << options[0];
    // One line on standard error names the option and, when there is one, the value.
    const std::string named = options.size() == 2 ? options[0] + " " + options[1] + ": " : "-s: ";
    // rfind with start position 0 can only match at the beginning, so this is a starts-with test.
    EXPECT_EQ(r.err.rfind("QUORVA: " + named, 0), 0u) << r.err;
    // Exactly one newline means exactly one line of error text.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(ProgramTest, AMisspeltLongOptionOrAFurtherNameIsAUsageErrorNotAVerdict) {
  const std::string left = image("left.bmp", test::patterned_image(64, 86, 1));
  struct Case {
    std::vector<std::string> options;  // after the two names
    std::string error;
  };
  // "--" is reported as an unknown option rather than taken as an end of options; a third name and
  // --layout with two names are refused with their own reasons.
  const std::vector<Case> cases{
      {{"--paralax", "compensate", "--jsn", "x.json"}, "--paralax: there is no such option"},
      {{"--", "-d", "640"}, "--: there is no such option"},
      {{"-s", "3", left}, "'" + left + "': one file name too many"},
      {{"--layout", "sbs"}, "'" + left + "': with --layout both eyes come from one file"}};
  for (const Case& c : cases) {
    std::vector<std::string> arguments{left, left};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramRun r = run(arguments);
    EXPECT_EQ(r.exit_status, 2) << c.error;
    EXPECT_EQ(r.out, std::string(kDeviceLine) + kUsage) << c.error;
    EXPECT_EQ(r.err.rfind("QUORVA: " + c.error, 0), 0u) << r.err;
  }
  // Even on usage errors nothing may be written into the images folder.
  expect_images_folder_holds({"left.bmp"});
}

TEST_F(ProgramTest, AValueThatIsNotWhollyANumberIsReadAsBeforeWithAWarning) {
  const std::string left = image("left.bmp", test::patterned_image(64, 86, 1));
  // The run must still succeed and give a verdict, with one warning per value that was only partly
  // a number.
  const ProgramRun r = run({left, left, "-s", "2.9", "-x", "-l", "160cd"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err,
            "QUORVA: warning: -s 2.9 is not a whole number; it is read as 2\n"
            "QUORVA: warning: -l 160cd is not a number; it is read as 160\n");
  // The luminance is echoed with six decimals, so the truncated 160 appears as 160.000000.
  EXPECT_NE(r.out.find("Sampe_rate=2\nHighest_Lum=160.000000\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("can form a comfortable single vision"), std::string::npos) << r.out;
}

TEST_F(ProgramTest, AMissingFileIsNamedOnStandardError) {
  const std::string left = image("left.bmp", test::uniform_image(60, 80, 9, 9, 9));
  // Only a path inside the images folder is made; no file is written there.
  const std::string absent = images_.file("absent.bmp");
  const ProgramRun r = run({left, absent});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "QUORVA: cannot read image '" + absent + "': No such file or directory\n");
  // Standard output shows the header lines up to the sample rate before the read fails, so the
  // reading happens after those lines are printed.
  EXPECT_EQ(r.out, std::string(kDeviceLine) + "***********************\nMeasuring " + left + " " + absent +
                       "\nSample rate is 2\n");
}

struct HostileFileCase {
  // Describes the case in failure messages only.
  const char* what;
  std::vector<std::uint8_t> (*bytes)();  // nullptr: the path is a directory
  // The text expected after the path in the error line.
  const char* reason;
};

// Combines the program fixture with a HostileFileCase parameter.
class HostileFileTest : public ProgramTest, public testing::WithParamInterface<HostileFileCase> {};

TEST_P(HostileFileTest, IsRefusedWithTheReasonBeforeAnyVerdict) {
  const HostileFileCase& c = GetParam();
  // The directory case passes the images folder itself as the image path.
  std::string left = images_.path();
  if (c.bytes != nullptr) {
    left = images_.file("left.bmp");
    test::write_file(left, c.bytes());
  }
  const ProgramRun r = run({left, left});
  EXPECT_EQ(r.exit_status, 1) << c.what;
  EXPECT_EQ(r.err, "QUORVA: cannot read image '" + left + "': " + c.reason + "\n");
  // A refused file must never reach the result section.
  EXPECT_EQ(r.out.find("QUORVA Result"), std::string::npos);
}

// A 54-byte file whose header claims 8000 × 8000 pixels.
std::vector<std::uint8_t> lying_header() {
  // A width of 8000 pixels and a height of one puts 8000 in the width field already; only the
  // height is changed below.
  auto bytes = test::encode_bmp(test::uniform_image(8000, 1, 0, 0, 0));
  // Only the 54 header bytes are kept, so every byte of pixel data is missing.
  bytes.resize(54);
  // Offsets 22 and 23 are the low bytes of the little-endian height field. Rows of 8000 × 3 =
  // 24000 bytes need no padding, so 8000 rows lack 192000000 bytes, the figure in the expected
  // reason.
  bytes[22] = 0x40;  // 8000 = 0x1f40
  bytes[23] = 0x1f;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFileTest,
    testing::Values(HostileFileCase{"not a BMP",
                                    [] {
                                      // Starts with "BM", so it passes the signature test and
                                      // fails on length instead.
                                      return std::vector<std::uint8_t>{'B', 'M', 0, 0};
                                    },
                                    "the file is shorter than a BMP header (54 bytes)"},
                    HostileFileCase{
                        "lying header", lying_header,
                        "192000000 bytes of pixel data are missing: the header claims 8000 x 8000 pixels"},
                    HostileFileCase{"cut short",
                                    [] {
                                      test::BmpFileOptions o;
                                      // A 60-pixel row is 180 bytes with no padding; keeping 70 of
                                      // the 80 rows leaves 10 × 180 = 1800 bytes missing, as the
                                      // reason states.
                                      o.keep_bytes = 54 + 180 * 70;
                                      return test::encode_bmp(test::uniform_image(60, 80, 9, 9, 9), o);
                                    },
                                    "1800 bytes of pixel data are missing: the header claims 60 x 80 pixels"},
                    HostileFileCase{"offset inside the header",
                                    [] {
                                      test::BmpFileOptions o;
                                      // Two bytes lies inside the 54-byte header, so the pixel
                                      // data would overlap it.
                                      o.pixel_offset = 2;
                                      return test::encode_bmp(test::uniform_image(60, 80, 9, 9, 9), o);
                                    },
                                    "the pixel data offset (2) lies inside the header (54 bytes)"},
                    HostileFileCase{"OS/2 header",
                                    [] {
                                      test::BmpFileOptions o;
                                      // A 12-byte information header is the OS/2 form, refused by
                                      // name rather than misread.
                                      o.info_header_bytes = 12;
                                      return test::encode_bmp(test::uniform_image(60, 80, 9, 9, 9), o);
                                    },
                                    "BMP with a 12-byte header (OS/2), not supported"},
                    HostileFileCase{"directory", nullptr, "is a directory"}));

TEST_F(ProgramTest, ImagesThroughPipesAreJudgedAsByPath) {
  // Black against grey: the colour check fails the pair, whichever way the bytes arrive.
  const auto black = test::encode_bmp(test::uniform_image(60, 80, 0, 0, 0));
  const auto grey = test::encode_bmp(test::uniform_image(60, 80, 128, 128, 128));
  // Each PipeFeed offers a path from which its bytes are read as a stream rather than as a regular
  // file.
  const test::PipeFeed left(black);
  const test::PipeFeed right(grey);
  const ProgramRun r = run({left.path(), right.path()});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(r.out.find("can NOT form") != std::string::npos) << r.out;
}

TEST_F(ProgramTest, APngThroughAPipeIsRefusedSayingThatOnlyBmpComesThroughPipes) {
  const std::string png = images_.file("eye.png");
  std::string error;
  ASSERT_TRUE(test::write_image_file(png, {test::stored_8bit(test::uniform_image(60, 80, 9, 9, 9))}, error))
      << error;
  const test::PipeFeed left(test::read_file(png));
  // Only the left eye comes through a pipe; the right is the same PNG by path, and the error names
  // the pipe.
  const ProgramRun r = run({left.path(), png});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "QUORVA: cannot read image '" + left.path() +
                       "': not a BMP file (it does not start with \"BM\"); through a pipe, a FIFO or process "
                       "substitution only BMP files can be read: give other formats by their path\n");
}

TEST_F(ProgramTest, RefusesAPairOfDifferentSizes) {
  const std::string left = image("left.bmp", test::uniform_image(60, 80, 9, 9, 9));
  const std::string right = image("right.bmp", test::uniform_image(60, 81, 9, 9, 9));
  const ProgramRun r = run({left, right});
  EXPECT_EQ(r.exit_status, 1);
  // The message gives both sizes as width x height, here differing by one row.
  EXPECT_EQ(r.err, "QUORVA: the images are not the same size: '" + left + "' is 60 x 80 pixels, '" + right +
                       "' is 60 x 81\n");
}

TEST_F(ProgramTest, RefusesViewingConditionsWithoutAUsableWindow) {
  const std::string left = image("left.bmp", test::uniform_image(60, 80, 9, 9, 9));
  const std::string right = image("right.bmp", test::uniform_image(60, 80, 9, 9, 9));
  // Resolutions of 0 and 114 leave an analysis window too small; the program needs at least 3 and
  // stops with status 2 before any result.
  for (const char* resolution : {"0", "114"}) {
    const ProgramRun r = run({left, right, "-d", resolution});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err.find("at least 3 are needed, so nothing can be judged"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("QUORVA Result"), std::string::npos);
  }
}

TEST_F(ProgramTest, RefusesImagesSmallerThanOneWindow) {
  const std::string left = image("left.bmp", test::uniform_image(40, 50, 9, 9, 9));
  const std::string right = image("right.bmp", test::uniform_image(40, 50, 9, 9, 9));
  const ProgramRun r = run({left, right});
  EXPECT_EQ(r.exit_status, 2);
  // 40 × 50 is already portrait, and at the default resolution the window is 43 × 43, wider and
  // taller than the image.
  EXPECT_EQ(r.err,
            "QUORVA: the images (40 x 50 pixels in portrait) are smaller than one analysis window of 43 x 43 "
            "pixels, so nothing can be judged\n");
}

TEST_F(ProgramTest, EchoesALandscapePairInPortraitWithoutWritingAnyFile) {
  const std::string left = image("left.bmp", test::patterned_image(640, 480, 1));
  const std::string right = image("right.bmp", test::patterned_image(640, 480, 1));
  // Bare names are looked up in the working folder, where they do not exist, so this run must fail
  // with status 1.
  const ProgramRun r = run({"left.bmp", "right.bmp"});  // relative to the working folder: not found there
  EXPECT_EQ(r.exit_status, 1);

  const ProgramRun landscape = run({left, right});
  // A 640 × 480 landscape pair is reported as 480 columns by 640 rows: it is judged turned to
  // portrait.
  EXPECT_EQ(landscape.out.rfind(std::string(kDeviceLine) + "***********************\nMeasuring " + left +
                                    " " + right + "\nSample rate is 2\nclos: 480    rows: 640\n\n",
                                0),
            0u)
      << landscape.out;
  EXPECT_EQ(landscape.exit_status, 0) << landscape.err;
  EXPECT_NE(landscape.out.find("The two input images can form a comfortable single vision."),
            std::string::npos)
      << "identical images pass both checks";
  expect_images_folder_holds({"left.bmp", "right.bmp"});
}

TEST_F(ProgramTest, UsesPortraitAndSquarePairsAsLoaded) {
  // A portrait pair and a square pair are kept as loaded; the file name with a space checks that
  // paths pass through whole.
  for (auto [width, height] : {std::pair{48, 64}, std::pair{50, 50}}) {
    // Black against white: the colour check decides at once.
    const std::string left = image("a b.bmp", test::uniform_image(width, height, 0, 0, 0));
    const std::string right = image("c.bmp", test::uniform_image(width, height, 255, 255, 255));
    const ProgramRun r = run({left, right, "-s", "100"});
    // The requested rate of 100 is echoed as given here, but the later Sampe_rate line shows it
    // cut to the 43-pixel window.
    EXPECT_NE(r.out.find("Sample rate is 100\nclos: " + std::to_string(width) +
                         "    rows: " + std::to_string(height) + "\n\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Sampe_rate=43\n"), std::string::npos) << "limited to the window";
    EXPECT_NE(r.out.find("can NOT form"), std::string::npos);
  }
  expect_images_folder_holds({"a b.bmp", "c.bmp"});
}

TEST_F(ProgramTest, AStrongColourCastOverMoreThanAWindowCanNotForm) {
  const test::RgbImage scene = test::patterned_image(120, 160, 4);
  test::RgbImage cast = scene;
  // Rows 40 to 109 and columns 30 to 99 of channel 2 give the 70 × 70 cast.
  for (int y = 40; y < 110; ++y) {
    for (int x = 30; x < 100; ++x) cast.at(x, y)[2] = 255;  // a blue cast over 70 × 70 pixels
  }
  const ProgramRun r = run({image("left.bmp", scene), image("right.bmp", cast)});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Every line from the thread counts to the verdict must stay exactly as it is; only text after
  // it may be new.
  const std::string expected_end =
      "x_threads=2, y_threads=3\nSampe_rate=2\nHighest_Lum=160.000000\nDisplay_Resolution=1280\n"
      "Ratio=1.000000\nQUORVA assessment processing......\n\n\nQUORVA Result: \n The two input images can "
      "NOT "
      "form a comfortable single vision.\n\n\n\n";
  // The text stays as it was up to the verdict; the line that says why follows it.
  const std::size_t end = r.out.rfind(expected_end);
  ASSERT_NE(end, std::string::npos) << r.out;
  // The 30 characters are exactly "Why: the colour check flagged ", so the reason line must follow
  // the verdict directly.
  EXPECT_EQ(r.out.substr(end + expected_end.size(), 30), "Why: the colour check flagged ") << r.out;
}

bool says_can_form(const ProgramRun& r) {
  // The NOT form of the sentence does not contain this one, so the two helpers cannot both be true
  // on one verdict line.
  return r.out.find("The two input images can form a comfortable single vision.") != std::string::npos;
}
bool says_can_not_form(const ProgramRun& r) {
  return r.out.find("The two input images can NOT form a comfortable single vision.") != std::string::npos;
}

TEST_F(ProgramTest, AHighContrastShapeSeenByOneEyeOnlyCanNotForm) {
  const test::RgbImage scene = test::soft_scene(126, 168, 0);
  test::RgbImage rivalry = scene;
  for (int y = 50; y < 70; ++y) {
    // Every channel is set to 0, giving a black bar 4 pixels wide and 20 high in the second eye
    // only.
    for (int x = 40; x < 44; ++x) std::fill_n(rivalry.at(x, y), 3, 0);  // a dark bar, 4 × 20 pixels
  }
  const ProgramRun r = run({image("left.bmp", scene), image("right.bmp", rivalry), "-d", "640"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(says_can_not_form(r)) << r.out;
}

TEST_F(ProgramTest, TheFastModeGivesTheSameReportOnBothVerdicts) {
  const test::RgbImage scene = test::soft_scene(126, 168, 0);
  test::RgbImage rivalry = scene;
  for (int y = 50; y < 70; ++y) {
    for (int x = 40; x < 44; ++x) std::fill_n(rivalry.at(x, y), 3, 0);
  }
  const std::string left = image("left.bmp", scene);
  // One pair the next test shows can form and one this file expects can not, so the fast mode is
  // compared on both verdicts.
  for (const std::string& right :
       {image("right.bmp", rivalry), image("shifted.bmp", test::soft_scene(126, 168, 2))}) {
    const ProgramRun exact = run({left, right, "-d", "640"});
    const ProgramRun fast = run({left, right, "-d", "640", "--mode", "fast"});
    EXPECT_EQ(fast.exit_status, 0) << fast.err;
    // Standard output must be identical to the exact mode's, the verdict included.
    EXPECT_EQ(fast.out, exact.out);
    EXPECT_EQ(fast.err, "");
  }
}

TEST_F(ProgramTest, OrdinaryDisparityOfASoftSceneCanForm) {
  const ProgramRun r = run({image("left.bmp", test::soft_scene(126, 168, 0)),
                            image("right.bmp", test::soft_scene(126, 168, 2)), "-d", "640"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(says_can_form(r)) << r.out;
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer reserves terabytes of address space, so no address-space limit can apply.
constexpr bool kAddressSpaceCanBeLimited = false;
#else
// With no sanitizer the tests below set an address-space limit on the child process.
constexpr bool kAddressSpaceCanBeLimited = true;
#endif
// 2^20 bytes; products with it are 64-bit, so large limits cannot overflow.
constexpr std::uint64_t kMegabyte = 1 << 20;

bool every_line_starts_with_quorva(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  // Stays false on empty text, so a status-1 run that printed nothing fails the check.
  bool any = false;
  while (std::getline(lines, line)) {
    if (line.rfind("QUORVA: ", 0) != 0) return false;
    any = true;
  }
  return any;
}

// A run short of memory ends as a user must see it end: the verdict of a pair that can form, or status 1
// with every line of standard error a `QUORVA:` line and no verdict; never a signal or a stray message.
void expect_a_verdict_or_a_message(const ProgramRun& r) {
  // An ASSERT, because a signal or status 2 makes the checks below meaningless.
  ASSERT_TRUE(r.exit_status == 0 || r.exit_status == 1) << r.exit_status << "\n" << r.err;
  if (r.exit_status == 0) {
    // The input pair passes both checks, so a successful run must say it can form.
    EXPECT_TRUE(says_can_form(r)) << r.out;
    return;
  }
  EXPECT_TRUE(every_line_starts_with_quorva(r.err)) << r.err;
  EXPECT_EQ(r.out.find("QUORVA Result"), std::string::npos) << r.out;
}

// Address-space limits in megabytes, as `ulimit -v` sets them, from too little to read the images to enough.
class MemoryLimitTest : public ProgramTest, public testing::WithParamInterface<int> {};

TEST_P(MemoryLimitTest, ShortMemoryEndsInAMessageNeverACrash) {
  // Under the address sanitizer no limit can be set, so the test is skipped.
  if (!kAddressSpaceCanBeLimited) GTEST_SKIP() << "built with the address sanitizer";
  // A landscape pair that passes both checks, so that every stage runs when the memory is there.
  const std::string left = image("left.bmp", test::patterned_image(320, 240, 1));
  test::ProgramLimits limits;
  // The parameter is in mebibytes, from 10 to 64.
  limits.address_space_bytes = GetParam() * kMegabyte;
  const ProgramRun r = run_quorva({left, left}, work_.path(), limits);
  expect_a_verdict_or_a_message(r);
}

TEST_F(ProgramTest, ALongPairShowsItsSamplingOffsetsOnATerminalOnly) {
  // A pair that passes both checks at 36 sampling offsets. The line is asked for from the first offset, so
  // that the test does not depend on how fast the machine is; the screening mode keeps it short in the
  // sanitizer build, where the exact mode's 36 offsets take a quarter of an hour.
  const std::string left = image("left.bmp", test::patterned_image(240, 320, 1));
  const std::vector<std::string> arguments{left, left, "-s", "6", "--mode", "fast"};
  ::setenv("QUORVA_PROGRESS_AFTER", "0", 1);  // for both runs: the log must stay clean even so
  // Standard error is a pipe here, and even with progress asked for from the first offset it must
  // stay empty.
  const ProgramRun logged = run(arguments);
  EXPECT_EQ(logged.exit_status, 0) << logged.err;
  EXPECT_EQ(logged.err, "") << "nothing of the progress in a log";

  // The same arguments run on a terminal, where the progress line is expected to be shown.
  const test::TerminalRun shown = test::run_quorva_on_terminal(arguments, work_.path());
  EXPECT_EQ(shown.exit_status, 0) << shown.shown;
  const std::size_t last =
      shown.shown.rfind("\rcontour check: sampling offset 36 of 36 (35, 35), levels 1-4: 0 windows flagged");
  ASSERT_NE(last, std::string::npos) << shown.shown;
  // A carriage return followed by the ANSI erase-to-end-of-line sequence must come after the last
  // update, clearing it before the verdict is printed.
  const std::size_t cleared = shown.shown.find("\r\033[K", last + 1);
  ASSERT_NE(cleared, std::string::npos) << "the line is cleared before the verdict";
  EXPECT_NE(shown.shown.find("can form a comfortable single vision", cleared), std::string::npos);
}

// Nine limits, from too small to read the images to enough for a verdict.
INSTANTIATE_TEST_SUITE_P(Megabytes, MemoryLimitTest, testing::Values(10, 12, 16, 24, 32, 44, 46, 48, 64));

// A 1920 x 1080 PNG pair under limits from 50 MB to 1200 MB: OpenImageIO's libraries, the checks, the view
// matcher and the map each meet the limit somewhere in the sweep. The limits take turns at the three ways
// of running, so that each way meets limits 60 MB apart.
class PngPairMemoryLimitTest : public ProgramTest, public testing::WithParamInterface<int> {};

TEST_P(PngPairMemoryLimitTest, EndsInAVerdictOrAMessageNeverASignal) {
  if (!kAddressSpaceCanBeLimited) GTEST_SKIP() << "built with the address sanitizer";
  const std::string eye = images_.file("eye.png");
  std::string error;
  ASSERT_TRUE(test::write_image_file(eye, {test::stored_8bit(test::patterned_image(1920, 1080, 1))}, error))
      << error;
  const std::vector<std::vector<std::string>> ways{
      {eye, eye}, {eye, eye, "--parallax", "compensate"}, {eye, eye, "--map", images_.file("map.png")}};
  // Consecutive limits take ways 2, 0, 1 in turn (50/20 = 2, 70/20 = 3 gives 0, 90/20 = 4 gives
  // 1), so each way's limits lie 60 MB apart.
  const std::vector<std::string>& arguments = ways[static_cast<std::size_t>(GetParam() / 20 % 3)];
  test::ProgramLimits limits;
  // Here a megabyte is 10^6 bytes, not the 2^20 of kMegabyte.
  limits.address_space_bytes = static_cast<std::uint64_t>(GetParam()) * 1000000;
  const ProgramRun r = run_quorva(arguments, work_.path(), limits);
  expect_a_verdict_or_a_message(r);
}

// The end is exclusive, giving 58 limits from 50 to 1190 MB.
INSTANTIATE_TEST_SUITE_P(Megabytes, PngPairMemoryLimitTest, testing::Range(50, 1201, 20));

TEST_F(ProgramTest, APairBeyondTheMemoryIsRefusedBeforeItIsAllocated) {
  if (!kAddressSpaceCanBeLimited) GTEST_SKIP() << "built with the address sanitizer";
  const std::string left = image("left.bmp", test::patterned_image(640, 480, 1));
  test::ProgramLimits limits;
  // 64 MiB is enough to read a 640 × 480 pair but less than the program estimates it needs.
  limits.address_space_bytes = 64 * kMegabyte;
  const ProgramRun r = run_quorva({left, left}, work_.path(), limits);
  EXPECT_EQ(r.exit_status, 1);
  std::smatch figures;
  ASSERT_TRUE(std::regex_match(
      r.err, figures,
      std::regex(
          "QUORVA: judging 640 \u00d7 480 pixels needs about ([0-9]+) MB; ([0-9]+) MB is available\n")))
      << r.err;
  // The estimate must exceed what is available, or the refusal would contradict itself.
  EXPECT_GT(std::stoi(figures[1]), std::stoi(figures[2]));
  // Only the images were read: the process never held a quarter of what it said it needed.
  EXPECT_LT(r.peak_rss_kib * 1024, std::stoll(figures[1]) * 1000000 / 4) << r.peak_rss_kib;
  EXPECT_EQ(r.out.find("QUORVA Result"), std::string::npos);
}

// A large image that compresses to little: refused from its header, before a pixel of it is decoded (one eye
// would take 432 MB of floats).
TEST_F(ProgramTest, ALargePairOrAnEyeOfAnotherSizeIsRefusedFromTheHeaders) {
  if (!kAddressSpaceCanBeLimited) GTEST_SKIP() << "built with the address sanitizer";
  const std::string large = images_.file("large.png");
  std::string error;
  ASSERT_TRUE(
      test::write_image_file(large, {test::stored_8bit(test::uniform_image(6000, 6000, 90, 90, 90))}, error))
      << error;
  const std::string small = image("small.bmp", test::uniform_image(60, 80, 90, 90, 90));
  test::ProgramLimits limits;
  limits.address_space_bytes = 2000 * kMegabyte;
  // Three 4-byte floats per pixel: 6000 × 6000 × 12 / 1024 = 421875 KiB for one decoded eye.
  constexpr long kOneEyeKib = 6000L * 6000 * 12 / 1024;

  const ProgramRun both = run_quorva({large, large}, work_.path(), limits);
  EXPECT_EQ(both.exit_status, 1);
  EXPECT_TRUE(std::regex_match(
      both.err,
      std::regex(
          "QUORVA: judging 6000 \u00d7 6000 pixels needs about [0-9.]+ GB; [0-9.]+ [GM]B is available\n")))
      << both.err;
  // Staying below one eye's floats shows the refusal came from the header, before decoding.
  EXPECT_LT(both.peak_rss_kib, kOneEyeKib);

  // With the small image first, the size mismatch must also be found from headers alone.
  const ProgramRun mixed = run_quorva({small, large}, work_.path(), limits);
  EXPECT_EQ(mixed.exit_status, 1);
  EXPECT_EQ(mixed.err, "QUORVA: the images are not the same size: '" + small + "' is 60 x 80 pixels, '" +
                           large + "' is 6000 x 6000\n");
  EXPECT_LT(mixed.peak_rss_kib, kOneEyeKib);
}

// A window beyond the images is a usage error whatever memory the window would take.
TEST_F(ProgramTest, AWindowBeyondTheImagesIsAUsageErrorNotAShortageOfMemory) {
  const std::string left = image("left.bmp", test::patterned_image(64, 86, 1));
  // 2147483647 is the largest int, so window sizes derived from it must not overflow into a memory
  // refusal.
  for (const char* resolution : {"4000000", "2147483647"}) {
    const ProgramRun r = run({left, left, "-d", resolution});
    EXPECT_EQ(r.exit_status, 2) << resolution;
    EXPECT_NE(r.err.find("are smaller than one analysis window of"), std::string::npos) << r.err;
    // Below 100 MiB at its peak, the run allocated nothing sized by the window.
    EXPECT_LT(r.peak_rss_kib, 100 * 1024) << resolution;
  }
}

TEST_F(ProgramTest, ThreadsThatCannotStartLeaveTheWorkToThoseThatDid) {
  if (!kAddressSpaceCanBeLimited) GTEST_SKIP() << "built with the address sanitizer";
  // Sixteen threads with stacks of 8 MB cannot all start in 64 MB.
  const std::string left = image("left.bmp", test::uniform_image(64, 86, 90, 90, 90));
  test::ProgramLimits limits;
  limits.address_space_bytes = 64 * kMegabyte;
  // Asks the OpenMP runtime for 16 threads through its environment variable.
  limits.environment = {"OMP_NUM_THREADS=16"};
  const ProgramRun r = run_quorva({left, left}, work_.path(), limits);
  ASSERT_TRUE(r.exit_status == 0 || r.exit_status == 1) << r.exit_status << "\n" << r.err;
  EXPECT_TRUE(every_line_starts_with_quorva(r.err)) << r.err;
  // The message says how many of the 16 threads started and continues with the analysis on those.
  EXPECT_NE(r.err.find(" of 16 threads could be started; the analysis runs on "), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quorva
