// The pieces of a batch run that need no images: numbered file names, lists of pairs, the command line and
// the progress line.
#include <gtest/gtest.h>

#include <climits>

#include "batch/batch_options.h"
#include "batch/batch_progress.h"
#include "batch/delimited_text.h"
#include "batch/frame_pattern.h"
#include "batch/pair_jobs.h"
#include "batch/pair_list.h"
#include "cli/pair_progress.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

namespace quorva {
namespace {

// Each case must pass check_frame_pattern and then expand with frame_path. The width in %04d is a
// minimum, so 123456 keeps all six digits. A '%%' becomes one literal '%'. In 'a%%d/%d.tif' the
// '%%' pair is taken first, so the 'd' after it stays text and only the second '%d' takes the
// frame, giving 'a%d/5.tif'.
TEST(FramePattern, FillsTheFrameFieldZeroPadded) {
  const struct {
    const char* pattern;
    long frame;
    const char* path;
  } cases[] = {
      {"L/shot.%04d.exr", 7, "L/shot.0007.exr"},
      {"L/shot.%04d.exr", 123456, "L/shot.123456.exr"},
      {"%d.png", 1001, "1001.png"},
      {"100%%/f%02d.bmp", 3, "100%/f03.bmp"},
      {"a%%d/%d.tif", 5, "a%d/5.tif"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_TRUE(check_frame_pattern(c.pattern, error)) << c.pattern << error;
    EXPECT_EQ(frame_path(c.pattern, c.frame), c.path);
  }
}

// Each pattern here lacks a single usable field: it has none at all, only an escaped '%%' followed
// by a plain 'd', two fields, a conversion other than d, a zero width, or a '%' that ends the
// text.
TEST(FramePattern, RefusesPatternsWithoutExactlyOneFrameField) {
  for (const char* pattern : {"left.mov", "a%%d.png", "%d_%d.png", "%s.png", "%04x.png", "%00d.png", "x%"}) {
    std::string error;
    EXPECT_FALSE(check_frame_pattern(pattern, error)) << pattern;
    // The refusal must quote the pattern itself, so a user can tell which of the two paths is
    // wrong.
    EXPECT_NE(error.find(pattern), std::string::npos) << error;
  }
}

// A range includes both ends, so 1001-1240 counts 1240 - 1001 + 1 = 240 frames, and a lone number
// N is read as N-N. The upper limit is LONG_MAX itself, so these cases expect a 64-bit long, where
// LONG_MAX is 9223372036854775807.
TEST(FrameRange, ReadsFirstToLastOrOneFrame) {
  FrameRange range;
  std::string error;
  ASSERT_TRUE(parse_frame_range("1001-1240", range, error)) << error;
  EXPECT_EQ(range.first, 1001);
  EXPECT_EQ(range.count(), 240);
  ASSERT_TRUE(parse_frame_range("0", range, error)) << error;
  EXPECT_EQ(range.first, 0);
  EXPECT_EQ(range.last, 0);
  ASSERT_TRUE(parse_frame_range("1-2147483647", range, error)) << error;
  EXPECT_EQ(range.last, 2147483647L);
  ASSERT_TRUE(parse_frame_range("9223372036854775807", range, error)) << error;
  EXPECT_EQ(range.first, LONG_MAX);
  // The text is taken exactly as given. Surrounding spaces are not allowed, there must be exactly
  // one '-' between two numbers, and there is no sign, so '-5' is malformed rather than negative.
  // A descending range and any number past LONG_MAX each have their own reason, and the limit
  // applies even when the first number is fine.
  const struct {
    const char* text;
    const char* why;
  } bad[] = {
      {"", "not a frame range"},
      {"-", "not a frame range"},
      {"5-", "not a frame range"},
      {"-5", "not a frame range"},
      {"1-2-3", "not a frame range"},
      {"1..4", "not a frame range"},
      {"a-b", "not a frame range"},
      {" 1-2", "not a frame range"},
      {"1-2 ", "not a frame range"},
      {"9-3", "the first frame comes after the last"},
      {"1-9223372036854775808", "frame numbers go up to 9223372036854775807"},
      {"99999999999999999999", "frame numbers go up to 9223372036854775807"},
  };
  for (const auto& c : bad) {
    // Cleared so that each comparison sees only this call's message.
    error.clear();
    EXPECT_FALSE(parse_frame_range(c.text, range, error)) << c.text;
    // The expected text is '--frames', the input and the reason. Only a malformed input gains the
    // hint: '1..4' must give '--frames 1..4: not a frame range FIRST-LAST or a frame N', while
    // '9-3' gets no hint.
    EXPECT_EQ(error, std::string("--frames ") + c.text + ": " + c.why +
                         (std::string(c.why) == "not a frame range" ? " FIRST-LAST or a frame N" : ""));
  }
}

// Only a file spelt exactly as the pattern spells a frame counts. With 'f%d.bmp', f0013 is not
// frame 13 because %d writes '13', and f14.png, g15.bmp and f1x.bmp do not fit the rest of the
// name. So the whole range finds 12, 0-11 finds 7, 13-100 finds nothing (-1), 'f%04d.bmp' finds
// 13, and the escaped '100%%' matches '100%f9.bmp'. A missing directory gives -1, and a field in a
// directory name gives the range's own last frame, 100.
TEST(FramePattern, FindsTheLastFramePresentSpeltAsThePatternSpellsIt) {
  test::TempDir dir;
  // One byte each is enough, because the expected results depend only on which names exist.
  for (const char* name : {"f7.bmp", "f12.bmp", "f0013.bmp", "f14.png", "g15.bmp", "f1x.bmp", "100%f9.bmp"}) {
    test::write_file(dir.file(name), {0});
  }
  const struct {
    std::string pattern;
    FrameRange range;
    long last;
  } cases[] = {
      {dir.file("f%d.bmp"), {0, 2147483647}, 12}, {dir.file("f%d.bmp"), {0, 11}, 7},
      {dir.file("f%d.bmp"), {13, 100}, -1},       {dir.file("f%04d.bmp"), {0, 100}, 13},
      {dir.file("100%%f%d.bmp"), {0, 100}, 9},    {dir.file("missing/f%d.bmp"), {0, 100}, -1},
      {dir.file("f%d/x.bmp"), {0, 100}, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(last_frame_present(c.pattern, c.range), c.last) << c.pattern << " " << c.range.first;
  }
}

// A quoted field may hold the separator, and a doubled quote inside it stands for one quote. A
// line ending in ',,' yields two empty fields, so this line gives five fields. An unclosed quote
// makes split_fields return false.
TEST(DelimitedText, SplitsQuotedFieldsAndQuotesThemBack) {
  std::vector<std::string> fields;
  ASSERT_TRUE(split_fields(R"(a,"b, c","say ""hi""",,)", ',', fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"a", "b, c", "say \"hi\"", "", ""}));
  EXPECT_FALSE(split_fields(R"(a,"b)", ',', fields));
  // This is a round trip: whatever quoted_field makes of a field, even an empty one or one holding
  // a comma, a quote or a newline, split_fields reads back as that same single field between x and
  // y.
  for (const std::string field : {"plain", "with,comma", "with \"quote\"", "", "two\nlines"}) {
    ASSERT_TRUE(split_fields("x," + quoted_field(field, ',') + ",y", ',', fields));
    EXPECT_EQ(fields, (std::vector<std::string>{"x", field, "y"}));
  }
  // The tab wins here even though the text also holds a comma. Text with only commas gives ','.
  EXPECT_EQ(detect_separator("a\tb,c"), '\t');
  EXPECT_EQ(detect_separator("a,b"), ',');
}

// Each read writes the text to list.csv in a fresh temporary directory and reads it back, with
// defaults_ supplying any cell left empty. It keeps the status message in error_ so that
// assertions can print it.
class PairListTest : public testing::Test {
 protected:
  Status read(const std::string& text) {
    test::write_file(path_, std::vector<std::uint8_t>(text.begin(), text.end()));
    // Emptied first, so the sizes checked after a read count only that read's pairs.
    jobs_.clear();
    Status status = read_pair_list(path_, defaults_, jobs_);
    error_ = status.message;
    return status;
  }
  test::TempDir dir_;
  // Built from dir_, which must stay declared above it: members are constructed in declaration
  // order, and file() would otherwise be called on a directory not yet made.
  const std::string path_ = dir_.file("list.csv");
  JudgementOptions defaults_;
  std::vector<PairJob> jobs_;
  std::string error_;
};

TEST_F(PairListTest, ReadsPairsWithAndWithoutAHeader) {
  defaults_.Display_Resolution = 640;
  // The text's first line ends in CRLF, its second is blank and its third is a comment, and none
  // of these makes a pair. The quoted pair on the fourth line is still numbered 4, so a job's
  // frame is its line number in the file. Its conditions come from defaults_.
  ASSERT_TRUE(read("a.png,b.png\r\n\n# note\n\"c, 1.png\",d.png\n").ok) << error_;
  ASSERT_EQ(jobs_.size(), 2u);
  EXPECT_EQ(jobs_[1].left, "c, 1.png");
  EXPECT_EQ(jobs_[1].right, "d.png");
  EXPECT_EQ(jobs_[1].frame, 4) << "numbered by the line";
  EXPECT_EQ(jobs_[1].conditions.Display_Resolution, 640);

  // A byte-order mark, as spreadsheets save UTF-8, before a header or a first pair.
  ASSERT_TRUE(read("\xEF\xBB\xBFleft,right\nL,R\n").ok) << error_;
  ASSERT_EQ(jobs_.size(), 1u);
  EXPECT_EQ(jobs_[0].left, "L");
  ASSERT_TRUE(read("\xEF\xBB\xBF"
                   "a.png,b.png\n")
                  .ok)
      << error_;
  ASSERT_EQ(jobs_.size(), 1u);
  EXPECT_EQ(jobs_[0].left, "a.png");

  // A tab-separated header may name its columns in any order, with right before left. An empty
  // cell keeps the default, so the first pair's 'sampe_rate' stays 2 and the second pair's ratio
  // stays 1.
  ASSERT_TRUE(read("ratio\tright\tleft\tsampe_rate\n2\tR1\tL1\t\n\tR2\tL2\t5\n").ok) << error_;
  ASSERT_EQ(jobs_.size(), 2u);
  EXPECT_EQ(jobs_[0].left, "L1");
  EXPECT_EQ(jobs_[0].right, "R1");
  EXPECT_EQ(jobs_[0].conditions.Ratio, 2.0f);
  EXPECT_EQ(jobs_[0].conditions.Sampe_rate, 2) << "an empty cell keeps the default";
  EXPECT_EQ(jobs_[1].conditions.Ratio, 1.0f);
  EXPECT_EQ(jobs_[1].conditions.Sampe_rate, 5);

  // How each pair is judged, beside the command line's: the mode, the compensation and its comfort.
  defaults_.mode = TransformMode::fast;
  // defaults_.mode is fast, so the second pair's empty cells must fall back to fast, no
  // compensation and a comfort of 1 degree. The first pair's cells override all three.
  ASSERT_TRUE(read("left,right,mode,parallax,comfort\nL1,R1,exact,compensate,2.5\nL2,R2,,,\n").ok) << error_;
  ASSERT_EQ(jobs_.size(), 2u);
  EXPECT_EQ(jobs_[0].conditions.mode, TransformMode::exact);
  EXPECT_EQ(jobs_[0].conditions.parallax.mode, ParallaxMode::kCompensate);
  EXPECT_EQ(jobs_[0].conditions.parallax.comfort_degrees, 2.5f);
  EXPECT_EQ(jobs_[1].conditions.mode, TransformMode::fast);
  EXPECT_EQ(jobs_[1].conditions.parallax.mode, ParallaxMode::kNone);
  EXPECT_EQ(jobs_[1].conditions.parallax.comfort_degrees, 1.0f);
}

// Every fault starts with the quoted path and 'line N:'. The check is a prefix match, so a case
// may give only the start of a longer message, as the luminance case does. Cell faults reuse the
// command line's wording, such as '-d -3' or '--mode slow'.
TEST_F(PairListTest, NamesTheLineAndTheFault) {
  const struct {
    const char* text;
    const char* fault;
  } cases[] = {
      {"a,b\nc\n", "line 2: 1 fields where 2 are expected"},
      {"left,right,colour\n", "line 1: unknown column 'colour'"},
      {"left,ratio\n", "line 1: the header needs both a 'left' and a 'right' column"},
      {"left,right,display_resolution\na,b,-3\n", "line 2: -d -3: the display resolution must be 0 or more"},
      {"left,right,highest_lum\na,b,nan\n", "line 2: -l nan: the highest luminance must be"},
      {"a,\"b\n", "line 1: a quoted field is not closed"},
      {",b\n", "line 1: a pair needs both a left and a right path"},
      {"left,right,mode\na,b,slow\n", "line 2: --mode slow: the mode must be fast or exact"},
      {"left,right,parallax\na,b,both\n", "line 2: --parallax both: the mode is compensate or none"},
      {"left,right,comfort\na,b,11\n", "line 2: --comfort 11: the comfortable range is a number of degrees"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(read(c.text).refused) << c.text;
    // rfind with position 0 finds the text only at the start of error_, so this checks a prefix.
    EXPECT_EQ(error_.rfind("'" + path_ + "' " + c.fault, 0), 0u) << error_;
  }
}

// Some faults show up while parsing and others only when collect_pair_jobs turns the options into
// pairs. The loop accepts either step, so each message is checked whichever step gives it. Numbers
// are echoed as they were read, so '-r 1e30' shows as '1e+30'.
TEST(BatchCommandLine, UsageErrorsSayWhatIsWrong) {
  const struct {
    std::vector<const char*> arguments;
    const char* error;
  } cases[] = {
      {{"--left", "L.%04d.png", "--right", "R.%04d.png"}, "numbered sequences need --frames FIRST-LAST"},
      {{"--left", "L.%04d.png", "--right", "R.%04d.png", "--frames", "9-3"},
       "--frames 9-3: the first frame comes after the last"},
      {{"--left", "L.%04d.png", "--right", "R.%04d.png", "--frames", "1-99999999999999999999"},
       "--frames 1-99999999999999999999: frame numbers go up to 9223372036854775807"},
      {{"--left", "L.%d.%d.png", "--right", "R.%d.png", "--frames", "1"},
       "'L.%d.%d.png' needs exactly one frame field (%d, %04d), not 2"},
      {{"--left", "L.%04d.png", "--right", "right.mov"},
       "--left and --right are both numbered sequences (with a frame field such as %04d) or both videos"},
      {{"--left", "L.%s.png", "--right", "R.%d.png", "--frames", "1"},
       "'L.%s.png' has a '%' that is not a frame field (%d, %04d) or '%%'"},
      {{"--stereo", "film.mov", "--layout", "mpo"}, "--layout mpo reads stereo camera files, not videos"},
      {{"--left", "L.mov", "--right", "R.mov", "--frames", "3-1"},
       "--frames 3-1: the first frame comes after the last"},
      {{"--left", "L.%d.png"}, "--left and --right go together"},
      {{"--batch", "list", "--left", "x"}, "give one of --batch LIST, --left and --right, or --stereo"},
      {{"--stereo", "S.%d.png", "--left", "x", "--right", "y"},
       "give one of --batch LIST, --left and --right, or --stereo"},
      {{"--batch", "list", "--frames", "1-2"}, "--frames goes with numbered sequences, not with --batch"},
      {{"--stereo", "S.%d.png", "--frames", "1-2"}, "--stereo needs --layout sbs, sbs-half, ou, ou-half"},
      {{"--left", "L.%d.png", "--right", "R.%d.png", "--layout", "sbs"}, "--layout goes with --stereo"},
      {{"--stereo", "S.%d.png", "--layout", "tab"}, "--layout tab: the layout must be sbs, sbs-half"},
      {{"--stereo", "S.%d.png", "--layout", "ou"}, "numbered sequences need --frames FIRST-LAST"},
      {{"--batch", "list", "--csv", "--planes"}, "--planes goes with JSON lines, not with --csv"},
      {{"--batch", "list", "--resume"}, "--resume needs --out FILE or --report DIR"},
      {{"--batch", "list", "--map-all"}, "--map-all goes with --report DIR"},
      {{"--batch", "list", "--bogus"}, "'--bogus' is not an option of a batch run"},
      {{"--batch", "list", "--"}, "'--' is not an option of a batch run"},
      {{"--batch", "list", "more.csv"}, "'more.csv' is not an option of a batch run"},
      {{"--batch", "list", "-s", "0"}, "-s 0: the sampling rate must be at least 1"},
      {{"--batch", "list", "--out"}, "--out needs a value"},
      {{"--batch", "list", "-d", "2000000000", "-r", "1e30"},
       "-d 2000000000 -r 1e+30: the analysis window of these viewing conditions is beyond any image"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"QUORVA"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const int argc = static_cast<int>(argv.size());
    // Each case, however wrong, must still be taken for a batch command line, so that its error is
    // a batch error.
    ASSERT_TRUE(is_batch_command_line(argc, argv.data()));
    BatchOptions options;
    std::string error;
    std::vector<PairJob> jobs;
    const bool parsed = parse_batch_command_line(argc, argv.data(), options, error);
    // When parsing succeeds, the fault must come from collecting the pairs, which must report it
    // as refused.
    if (parsed) {
      const Status collected = collect_pair_jobs(options, jobs);
      EXPECT_TRUE(collected.refused) << c.error;
      error = collected.message;
    }
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  // Two plain paths with -d form a single pair's command line, not a batch.
  const char* single[] = {"QUORVA", "left.bmp", "right.bmp", "-d", "640"};
  EXPECT_FALSE(is_batch_command_line(5, single));
}

// '1e4' is read only as far as its digits go, giving 1 with a warning rather than an error, while
// '1.5' is taken whole. The warnings vector is the optional last argument that the other calls
// leave out.
TEST(BatchCommandLine, AConditionThatIsNotWhollyANumberIsReadAsForOnePairWithAWarning) {
  const char* argv[] = {"QUORVA", "--batch", "list", "-d", "1e4", "-r", "1.5"};
  BatchOptions options;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(parse_batch_command_line(7, argv, options, error, &warnings)) << error;
  EXPECT_EQ(options.conditions.Display_Resolution, 1);
  EXPECT_EQ(options.conditions.Ratio, 1.5f);
  EXPECT_EQ(warnings, std::vector<std::string>{"-d 1e4 is not a whole number; it is read as 1"});
}

// A film's report draws the maps of failing frames, so the memory estimate of each pair counts its map, as
// that of a single run with --map does; lines alone draw nothing.
TEST(BatchCommandLine, AReportCountsEachPairsMapInItsMemory) {
  const char* lines_only[] = {"QUORVA", "--batch", "list"};
  const char* with_report[] = {"QUORVA", "--batch", "list", "--report", "film"};
  BatchOptions lines;
  BatchOptions report;
  std::string error;
  ASSERT_TRUE(parse_batch_command_line(3, lines_only, lines, error)) << error;
  ASSERT_TRUE(parse_batch_command_line(5, with_report, report, error)) << error;
  EXPECT_FALSE(lines.conditions.map_drawn);
  EXPECT_TRUE(report.conditions.map_drawn);
}

// The files 008 to 010 exist. Both ranges give frames 9 and 10, because the open range is cut at
// 10, the last file present. A stereo job keeps its frame file in left, leaves right empty, and
// carries the layout read from 'ou-half' and the --swap flag.
TEST(BatchCommandLine, AStereoSequenceMakesOnePathAFrameWithItsLayout) {
  test::TempDir dir;
  for (const char* name : {"008.png", "009.png", "010.png"}) test::write_file(dir.file(name), {0});
  const std::string pattern = dir.file("%03d.png");
  // An open-ended range ends with the last frame there.
  for (const char* frames : {"9-10", "9-2147483647"}) {
    const char* argv[] = {"QUORVA",  "--stereo", pattern.c_str(), "--layout",
                          "ou-half", "--swap",   "--frames",      frames};
    BatchOptions options;
    std::string error;
    ASSERT_TRUE(parse_batch_command_line(8, argv, options, error)) << error;
    std::vector<PairJob> jobs;
    const Status collected = collect_pair_jobs(options, jobs);
    ASSERT_TRUE(collected.ok) << collected.message;
    ASSERT_EQ(jobs.size(), 2u) << frames;
    EXPECT_EQ(jobs[1].frame, 10);
    EXPECT_EQ(jobs[1].left, dir.file("010.png"));
    EXPECT_EQ(jobs[1].right, "");
    EXPECT_EQ(jobs[1].layout, StereoLayout::kOverUnderHalf);
    EXPECT_TRUE(jobs[1].swap);
  }
}

// The arguments are done, total, seconds and width. The filled cells are done/total of the width:
// 60/240 of 10 is 2.5, which gives two '#'. The rate is done/seconds, and the time left is the
// pairs remaining divided by that rate: 180 / 2.00 = 90 s, shown as '1:30', and 3999 / 0.50 = 7998
// s, shown as '2:13:18'. With nothing done there is no rate or time, and a finished run shows
// '0:00 left'.
TEST(BatchProgress, ShowsTheBarThePairsTheRateAndTheTimeLeft) {
  EXPECT_EQ(BatchProgress::line(0, 240, 0.0, 10), "[..........] 0/240 pairs");
  EXPECT_EQ(BatchProgress::line(60, 240, 30.0, 10), "[##........] 60/240 pairs  2.00 pairs/s  1:30 left");
  EXPECT_EQ(BatchProgress::line(1, 4000, 2.0, 10), "[..........] 1/4000 pairs  0.50 pairs/s  2:13:18 left");
  EXPECT_EQ(BatchProgress::line(5, 5, 10.0, 10), "[##########] 5/5 pairs  0.50 pairs/s  0:00 left");
}

// The offset index is zero-based but shown one-based, so 2 of 4 prints '3 of 4'. The last level
// argument is exclusive, so 5 prints 'levels 1-4' and 3 prints '0-2'. The count chooses 'window'
// or 'windows'. The pair in parentheses echoes the two fields set above, in the same order.
TEST(PairProgress, NamesTheOffsetTheLevelsAndWhatTheOffsetFound) {
  OffsetFindings offset;
  offset.ox = 1;
  offset.oy = 0;
  offset.count = 1;
  EXPECT_EQ(PairProgress::line(offset, 2, 4, 1, 5),
            "contour check: sampling offset 3 of 4 (1, 0), levels 1-4: 1 window flagged");
  offset.count = 0;
  EXPECT_EQ(PairProgress::line(offset, 0, 144, 0, 3),
            "contour check: sampling offset 1 of 144 (1, 0), levels 0-2: 0 windows flagged");
}

}  // namespace
}  // namespace quorva
