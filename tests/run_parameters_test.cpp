/*
 * Checks how parse_command_line turns the words after the program name into RunParameters. The
 * first two words are taken as the image files whatever they look like, and the options after them
 * are read in any order, with a repeated option's later value counting. A value that is not wholly
 * a number is read by its numeric prefix and reported through the optional warnings vector.
 * Refusals return false and, when an error string is passed, name the option and its value. --help
 * and --version are accepted wherever they stand, and long_run_note warns of long runs at high
 * sampling rates.
 */
#include "cli/run_parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorva {
namespace {

// The expected fields default to the values RunParameters takes when an option is absent, so each
// case lists only what it changes.
struct ParseCase {
  std::vector<std::string> options;  // after the two file names
  bool accepted;
  int Sampe_rate = 2;
  float Highest_Lum = 160.0f;
  int Display_Resolution = 1280;
  float Ratio = 1.0f;
  std::vector<std::string> warnings = {};  // values not wholly numbers, as the user is told of them
};

// Puts the program name first, as argv[0]. The pointers come from `words`, and they stay valid for
// the call because `words` outlives it.
bool parse(const std::vector<std::string>& words, RunParameters& p) {
  std::vector<const char*> argv{"QUORVA"};
  for (const auto& w : words) argv.push_back(w.c_str());
  return parse_command_line(static_cast<int>(argv.size()), argv.data(), p);
}

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, ReadsOptionsAsAtoiAndAtofWould) {
  const ParseCase& c = GetParam();
  std::vector<std::string> words{"left.bmp", "right.bmp"};
  words.insert(words.end(), c.options.begin(), c.options.end());
  std::vector<const char*> argv{"QUORVA"};
  for (const auto& w : words) argv.push_back(w.c_str());
  RunParameters p;
  std::vector<std::string> warnings;
  // No error string is asked for here. The warnings vector collects one line for each value that
  // is not wholly a number.
  ASSERT_EQ(parse_command_line(static_cast<int>(argv.size()), argv.data(), p, nullptr, &warnings),
            c.accepted);
  // Refused cases stop here, and what they leave in p is not checked.
  if (!c.accepted) return;
  EXPECT_EQ(warnings, c.warnings);
  EXPECT_EQ(p.bmp1, "left.bmp");
  EXPECT_EQ(p.bmp2, "right.bmp");
  EXPECT_EQ(p.Sampe_rate, c.Sampe_rate);
  EXPECT_EQ(p.Highest_Lum, c.Highest_Lum);
  EXPECT_EQ(p.Display_Resolution, c.Display_Resolution);
  EXPECT_EQ(p.Ratio, c.Ratio);
}

// Worked reads: -d 1e4 gives 1, since a whole number stops at the e. -s 2.9 gives 2, and -s
// 99999999999 is held to 2147483647. " 0.5", with its leading space, still counts as wholly a
// number. In "-x -d 800" only -x is skipped, because the word after it starts with a dash.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    testing::Values(
        ParseCase{{}, true},
        ParseCase{{"-s", "3", "-l", "250.5", "-d", "1920", "-r", "0.75"}, true, 3, 250.5f, 1920, 0.75f},
        ParseCase{{"-r", "0.5", "-s", "7"}, true, 7, 160.0f, 1280, 0.5f},  // any order
        ParseCase{{"-s", "3", "-s", "5"}, true, 5},                        // the later one counts
        ParseCase{{"-s", "100"}, true, 100},                               // limited later, not here
        // The numeric prefix counts, and the user is told.
        ParseCase{{"-s", "12abc"},
                  true,
                  12,
                  160.0f,
                  1280,
                  1.0f,
                  {"-s 12abc is not a whole number; it is read as 12"}},
        ParseCase{
            {"-s", "2.9"}, true, 2, 160.0f, 1280, 1.0f, {"-s 2.9 is not a whole number; it is read as 2"}},
        ParseCase{{"-d", "1e4"}, true, 2, 160.0f, 1, 1.0f, {"-d 1e4 is not a whole number; it is read as 1"}},
        ParseCase{{"-d", "0"}, true, 2, 160.0f, 0},  // 0 is fine for -d, -l, -r
        ParseCase{{"-l", "0", "-r", "0"}, true, 2, 0.0f, 1280, 0.0f},
        ParseCase{{"-l", "abc"},
                  true,
                  2,
                  0.0f,
                  1280,
                  1.0f,  // no prefix reads as 0
                  {"-l abc is not a number; it is read as 0"}},
        ParseCase{{"-r", "1.5x", "-l", "90"},
                  true,
                  2,
                  90.0f,
                  1280,
                  1.5f,
                  {"-r 1.5x is not a number; it is read as 1.5"}},
        // Unknown single-dash words are skipped, with a plain word after them.
        ParseCase{{"-S", "5", "-x", "-d", "800"}, true, 2, 160.0f, 800},
        ParseCase{{"-s", "99999999999"},
                  true,
                  2147483647,
                  160.0f,
                  1280,
                  1.0f,  // held to the int range
                  {"-s 99999999999 lies beyond the int range; it is read as 2147483647"}},
        ParseCase{{"-l", "3.4e38", "-r", " 0.5"}, true, 2, 3.4e38f, 1280, 0.5f}));  // wholly numbers

// Each case gives the error text the user sees, word for word.
struct RefusalCase {
  std::vector<std::string> options;  // after the two file names
  const char* error;
};

class ParseRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ParseRefusalTest, NamesTheOptionAndTheValue) {
  const RefusalCase& c = GetParam();
  std::vector<std::string> words{"left.bmp", "right.bmp"};
  words.insert(words.end(), c.options.begin(), c.options.end());
  std::vector<const char*> argv{"QUORVA"};
  for (const auto& w : words) argv.push_back(w.c_str());
  RunParameters p;
  std::string error;
  // Here the error string is asked for, and no warnings vector is passed.
  EXPECT_FALSE(parse_command_line(static_cast<int>(argv.size()), argv.data(), p, &error));
  EXPECT_EQ(error, c.error);
}

// -s abc reads as 0, so it falls under the same rule as -s 0. With -r 1e30 the refusal names -d at
// its default 1280 and writes the ratio back as 1e+30, not as typed. In "-x -s 3 third.bmp", -x is
// followed by a dash word, so third.bmp is not skipped with it and counts as a third name.
// --layout takes one file, so the second name is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRefusalTest,
    testing::Values(
        RefusalCase{{"-s", "0"}, "-s 0: the sampling rate must be at least 1"},
        RefusalCase{{"-s", "abc"}, "-s abc: the sampling rate must be at least 1"},
        RefusalCase{{"-s", "-2"}, "-s -2: the sampling rate must be at least 1"},
        RefusalCase{{"-d", "-1"}, "-d -1: the display resolution must be 0 or more"},
        RefusalCase{{"-l", "-5"}, "-l -5: the highest luminance must be a finite number, 0 or more"},
        RefusalCase{{"-r", "-0.5"}, "-r -0.5: the ratio must be a finite number, 0 or more"},
        RefusalCase{{"-l", "nan"}, "-l nan: the highest luminance must be a finite number, 0 or more"},
        RefusalCase{{"-l", "inf"}, "-l inf: the highest luminance must be a finite number, 0 or more"},
        // Beyond the float range: refused before a conversion that would be undefined.
        RefusalCase{{"-l", "1e39"}, "-l 1e39: the highest luminance must be a finite number, 0 or more"},
        RefusalCase{{"-r", "-1e300"}, "-r -1e300: the ratio must be a finite number, 0 or more"},
        RefusalCase{{"-r", "nan"}, "-r nan: the ratio must be a finite number, 0 or more"},
        RefusalCase{{"-r", "1e30"},  // the window overflows an int
                    "-d 1280 -r 1e+30: the analysis window of these viewing conditions is beyond any image"},
        RefusalCase{{"-d", "800", "-s"}, "-s: the option needs a value"},
        RefusalCase{{"-r"}, "-r: the option needs a value"},
        RefusalCase{{"--json"}, "--json: the option needs a value"},
        RefusalCase{{"--map", ""}, "--map '': a file name is needed"},
        RefusalCase{{"--map", "-"}, "--map -: the picture needs a file name"},
        RefusalCase{{"--mode", "quick"}, "--mode quick: the mode must be fast or exact"},
        RefusalCase{{"--mode"}, "--mode: the option needs a value"},
        // A misspelt long option, a third name or a name beside --layout would give a verdict the user did
        // not ask for.
        RefusalCase{{"--paralax", "compensate"},
                    "--paralax: there is no such option (QUORVA --help lists them)"},
        RefusalCase{{"-d", "800", "--jsn", "x.json"},
                    "--jsn: there is no such option (QUORVA --help lists them)"},
        RefusalCase{{"--"}, "--: there is no such option (QUORVA --help lists them)"},
        RefusalCase{{"third.bmp"},
                    "'third.bmp': one file name too many; QUORVA judges two, 'left.bmp' and 'right.bmp'"},
        RefusalCase{{"-x", "-s", "3", "third.bmp"},
                    "'third.bmp': one file name too many; QUORVA judges two, 'left.bmp' and 'right.bmp'"},
        RefusalCase{
            {"--layout", "sbs"},
            "'right.bmp': with --layout both eyes come from one file, 'left.bmp'; no second file name is "
            "taken"}));

TEST(ParseCommandLine, ReadsTheFindingsOptionsAndPathsAsGiven) {
  RunParameters p;
  // A fresh RunParameters asks for neither a report nor a map.
  EXPECT_FALSE(p.wants_findings());
  ASSERT_TRUE(parse({"l.bmp", "r.bmp", "-s", "3", "--json", "-", "--map", "my map.png"}, p));
  EXPECT_EQ(p.json_path, "-");
  EXPECT_EQ(p.map_path, "my map.png");
  EXPECT_TRUE(p.map_drawn);
  EXPECT_EQ(p.Sampe_rate, 3);
  EXPECT_TRUE(p.wants_findings());
  RunParameters report_only;
  ASSERT_TRUE(parse({"l.bmp", "r.bmp", "--json", "report.json"}, report_only));
  // --json alone leaves map_drawn false, so only --map sets it.
  EXPECT_FALSE(report_only.map_drawn);
}

TEST(ParseCommandLine, HelpAndVersionStandAnywhereAndAlone) {
  // Help wins even with only one file name, or beside -s 0, which would otherwise be refused, and
  // it leaves version false.
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"--help"}, {"l.bmp", "--help"}, {"l.bmp", "r.bmp", "-s", "0", "--help"}}) {
    RunParameters p;
    EXPECT_TRUE(parse(words, p)) << words.size();
    EXPECT_TRUE(p.help);
    EXPECT_FALSE(p.version);
  }
  RunParameters p;
  EXPECT_TRUE(parse({"--version"}, p));
  EXPECT_TRUE(p.version);
}

TEST(ParseCommandLine, ReadsTheTransformMode) {
  // Exact is the default. p is reused across parses, so the last parse shows an explicit exact
  // replacing fast.
  RunParameters p;
  ASSERT_TRUE(parse({"left.bmp", "right.bmp"}, p));
  EXPECT_EQ(p.mode, TransformMode::exact);
  ASSERT_TRUE(parse({"left.bmp", "right.bmp", "--mode", "fast", "-s", "3"}, p));
  EXPECT_EQ(p.mode, TransformMode::fast);
  EXPECT_EQ(p.Sampe_rate, 3);
  ASSERT_TRUE(parse({"left.bmp", "right.bmp", "--mode", "exact"}, p));
  EXPECT_EQ(p.mode, TransformMode::exact);
}

TEST(LongRunNote, SpeaksUpBeyondAHundredSamplingOffsets) {
  // -s 10 tries 10² = 100 offsets and gets no note, while -s 11 tries 121 and does.
  EXPECT_EQ(long_run_note(2), "");
  EXPECT_EQ(long_run_note(10), "");
  EXPECT_EQ(long_run_note(11),
            "-s 11 tries 121 sampling offsets; a pair that passes the first ones takes that many contour "
            "checks, which can take a long time");
}

TEST(ParseCommandLine, NeedsTwoFileNames) {
  RunParameters p;
  // No file name, or only one, is refused, and the error names the missing second one.
  EXPECT_FALSE(parse({}, p));
  EXPECT_FALSE(parse({"left.bmp"}, p));
  const char* one[] = {"QUORVA", "left.bmp"};
  std::string error;
  EXPECT_FALSE(parse_command_line(2, one, p, &error));
  EXPECT_EQ(error, "a second image file is needed");
}

TEST(ParseCommandLine, TakesTheFirstTwoArgumentsAsFileNamesWhateverTheyLookLike) {
  RunParameters p;
  // "-s" and "5" become the file names, so the sampling rate keeps its default of 2 while the -d
  // 800 after them is read.
  ASSERT_TRUE(parse({"-s", "5", "-d", "800"}, p));
  EXPECT_EQ(p.bmp1, "-s");
  EXPECT_EQ(p.bmp2, "5");
  EXPECT_EQ(p.Sampe_rate, 2);
  EXPECT_EQ(p.Display_Resolution, 800);
}

TEST(ParseCommandLine, KeepsFileNamesOfAnyLength) {
  // A 604-character name and a name with a space are both kept whole.
  const std::string long_name = std::string(600, 'n') + ".bmp";
  RunParameters p;
  ASSERT_TRUE(parse({long_name, "with space.bmp"}, p));
  EXPECT_EQ(p.bmp1, long_name);
  EXPECT_EQ(p.bmp2, "with space.bmp");
}

}  // namespace
}  // namespace quorva
