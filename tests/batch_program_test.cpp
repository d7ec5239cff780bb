// Batch runs of the program as a user runs them: many pairs from a list, numbered sequences or videos, each
// judged as the same pair is judged on its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/run_parameters.h"
#include "inputs/image_input.h"
#include "quorvagpu/method_constants.h"
#include "quorvagpu/quorvagpu.h"
#include "quorvagpu/viewing_geometry.h"
#include "support/bmp_writer.h"
#include "support/program_run.h"
#include "support/stereo_scene.h"
#include "support/temp_dir.h"
#include "support/terminal_run.h"
#include "support/video_writer.h"

namespace quorva {
namespace {

using nlohmann::json;
using test::RgbImage;

// The size of each eye. Every batch line must report these as the inputs' width and height,
// whatever form held the pair.
constexpr int kWidth = 64;
constexpr int kHeight = 84;
constexpr const char* kResolution = "320";  // a window of 9 pixels: small pairs, quick runs

// Four kinds of pair: alike, one eye with a dark bar the other lacks (the contour check finds it), a
// colour cast (the colour check finds it), and an ordinary small disparity.
std::vector<std::pair<RgbImage, RgbImage>> film_pairs() {
  // The scene that the other pairs are built on. The rivalry copy blacks out a 2 x 10 pixel bar (x
  // 20-21, y 25-34) in all three channels. The cast copy sets channel 2 to 255 over a 35 x 40
  // block of the patterned image. The fourth pair's right eye is the scene made with another third
  // argument.
  const RgbImage scene = test::soft_scene(kWidth, kHeight, 0);
  RgbImage rivalry = scene;
  for (int y = 25; y < 35; ++y) {
    for (int x = 20; x < 22; ++x) std::fill_n(rivalry.at(x, y), 3, 0);
  }
  const RgbImage pattern = test::patterned_image(kWidth, kHeight, 4);
  RgbImage cast = pattern;
  for (int y = 20; y < 60; ++y) {
    for (int x = 15; x < 50; ++x) cast.at(x, y)[2] = 255;
  }
  // The order matters: the forms expect pairs 0 and 3 to form and pairs 1 and 2 not to, which
  // gives the summary '2 can form, 2 can NOT form'.
  return {{scene, scene}, {scene, rivalry}, {pattern, cast}, {scene, test::soft_scene(kWidth, kHeight, 2)}};
}

// One frame holding both eyes: side by side, or the first over the second.
struct Judgement {
  // Holds a pair's verdict and both check counts, compared together so that a difference in either
  // count shows even when the verdicts agree.
  std::string verdict;
  int lumcolor = 0;
  int contour = 0;
  bool operator==(const Judgement& o) const {
    return verdict == o.verdict && lumcolor == o.lumcolor && contour == o.contour;
  }
  bool operator!=(const Judgement& o) const { return !(*this == o); }
};

// Lets gtest print a Judgement in failure messages, as 'verdict (lumcolor, contour)'.
std::ostream& operator<<(std::ostream& out, const Judgement& j) {
  return out << j.verdict << " (" << j.lumcolor << ", " << j.contour << ")";
}

// The pair judged on its own: the library's five functions called as the program calls them for a portrait
// pair, and the verdict the program gives for those counts.
Judgement judged_alone(const std::string& left, const std::string& right, int display_resolution) {
  // As a function-local static, this is initialised once for all calls in the test binary, and
  // each call still checks the result.
  static const bool device = InitCUDA_Export();
  EXPECT_TRUE(device);
  ColourImage a, b;
  std::string error;
  EXPECT_TRUE(read_image(left, a, error) && read_image(right, b, error)) << error;
  const ViewingGeometry g = compute_viewing_geometry(display_resolution, 1.0f);
  // The buffers are sized by the first image and by the geometry for the given resolution at ratio
  // 1.
  EXPECT_TRUE(
      Malloc_Binocular_Compare_cuda_Export(a.width, a.height, g.windowsize, g.endlevel, g.startlevel));
  Judgement j;
  j.lumcolor = Binocular_LumColorCompare_cuda_Export(a.rgb.data(), b.rgb.data(), kLumColorThreshold);
  // The contour check runs only when the colour check counted nothing, so contour stays 0 for any
  // pair the colour check already fails.
  if (j.lumcolor == 0) {
    j.contour = Binocular_ContourCompare_cuda_Export(a.rgb.data(), b.rgb.data(), 160.0f, kThresholdHigh,
                                                     kThresholdLow, 2, true);
  }
  // Freed after each pair, because the next call allocates again for its own images.
  FreeSpace_cuda_Export();
  j.verdict = j.lumcolor == 0 && j.contour == 0 ? "can form" : "can NOT form";
  return j;
}

// Splits at each '\n' and parses every piece as JSON. After the loop, start sits just past the
// last newline, so it equals the text's size only when the output ends with one. For example,
// '{}\n{}' leaves start at 3 against a size of 5 and fails.
std::vector<json> json_lines(const std::string& text) {
  std::vector<json> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(json::parse(text.substr(start, end - start)));  // throws on anything but a JSON line
  }
  EXPECT_EQ(start, text.size()) << "the output ends with a whole line";
  return lines;
}

// A missing verdict reads as empty and a missing count as -1, so such a line fails the comparison
// with a value that can be seen.
Judgement judgement_of(const json& line) {
  return {line.value("verdict", ""), line["lumcolor"].value("count", -1), line["contour"].value("count", -1)};
}

std::string slurp(const std::string& path) {
  const std::vector<std::uint8_t> bytes = test::read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

class BatchTest : public testing::Test {
 protected:
  // Writes a BMP into files_ and returns its path.
  std::string image(const std::string& name, const RgbImage& picture) {
    std::string path = files_.file(name);
    test::write_bmp(path, picture);
    return path;
  }
  // Writes the film's pairs as two numbered sequences, frames first_frame on; returns the two patterns.
  std::pair<std::string, std::string> sequences(const std::vector<std::pair<RgbImage, RgbImage>>& pairs,
                                                int first_frame) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const std::string number = std::to_string(first_frame + static_cast<int>(i));
      image("L." + number + ".bmp", pairs[i].first);
      image("R." + number + ".bmp", pairs[i].second);
    }
    // The patterns use %d, which matches the unpadded numbers that std::to_string writes.
    return {files_.file("L.%d.bmp"), files_.file("R.%d.bmp")};
  }
  // Runs inside work_, so files created by a run can be looked for there.
  test::ProgramRun run(const std::vector<std::string>& arguments) {
    return test::run_quorva(arguments, work_.path());
  }

  test::TempDir files_;
  test::TempDir work_;
};

// Every form of the same four pairs must give, line for line, the counts the library gives each
// pair alone, the right frame number and the inputs the form names.
TEST_F(BatchTest, ListAndSequencePairsAreJudgedAsEachPairAlone) {
  const auto pairs = film_pairs();
  const auto [left_pattern, right_pattern] = sequences(pairs, 7);
  std::vector<std::string> lefts, rights;
  for (int frame = 7; frame < 11; ++frame) {
    lefts.push_back(files_.file("L." + std::to_string(frame) + ".bmp"));
    rights.push_back(files_.file("R." + std::to_string(frame) + ".bmp"));
  }
  std::vector<Judgement> alone;
  // These are the reference judgements at -d 320. The asserts below confirm the pairs are of the
  // expected kinds before any form is compared.
  for (std::size_t i = 0; i < pairs.size(); ++i) alone.push_back(judged_alone(lefts[i], rights[i], 320));
  ASSERT_EQ(alone[0].verdict, "can form");
  ASSERT_GT(alone[1].contour, 0);
  ASSERT_GT(alone[2].lumcolor, 0);
  // The list names its columns, right eye first, and judges its third pair under other viewing conditions.
  std::string list = "# a film\nright\tleft\tdisplay_resolution\n";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Only the third pair's cell holds 640; the empty cells keep the command line's -d 320.
    list += rights[i] + "\t" + lefts[i] + "\t" + (i == 2 ? "640" : "") + "\n";
  }
  test::write_file(files_.file("film.tsv"), std::vector<std::uint8_t>(list.begin(), list.end()));
  std::vector<Judgement> listed = alone;
  listed[2] = judged_alone(lefts[2], rights[2], 640);
  ASSERT_NE(listed[2], alone[2]) << "the list's own viewing conditions must show";

  // The same pairs as frames that hold both eyes: side by side, and over-under with the right eye on top;
  // and as videos, two (one for each eye) and one side by side, in each lossless codec and container that
  // films are delivered in.
  std::vector<RgbImage> left_frames, right_frames, side_by_side;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::string number = std::to_string(7 + i);
    // S frames put the left eye first, side by side. O frames put the right eye on top, which the
    // --swap of the over-under form undoes.
    image("S." + number + ".bmp", test::both_eyes(pairs[i].first, pairs[i].second, true));
    image("O." + number + ".bmp", test::both_eyes(pairs[i].second, pairs[i].first, false));
    left_frames.push_back(pairs[i].first);
    right_frames.push_back(pairs[i].second);
    side_by_side.push_back(test::both_eyes(pairs[i].first, pairs[i].second, true));
  }
  const std::string left_video = files_.file("left.mov");
  const std::string right_video = files_.file("right.mov");
  const std::string stereo_video = files_.file("stereo.mov");
  test::write_video(left_video, left_frames);
  test::write_video(right_video, right_frames);
  test::write_video(stereo_video, side_by_side);
  const std::string matroska = files_.file("stereo.mkv");
  const std::string avi = files_.file("stereo.avi");
  const std::string mxf = files_.file("stereo.mxf");
  // The strings after each path are passed to the video writer as encoder arguments.
  test::write_video(matroska, side_by_side, {"-c:v", "ffv1"});
  test::write_video(avi, side_by_side, {"-c:v", "ffv1"});
  test::write_video(mxf, side_by_side, {"-c:v", "jpeg2000", "-pred", "1"});
  // One empty name per pair, because forms that hold both eyes in one file name no second input.
  const std::vector<std::string> no_second(pairs.size());
  std::vector<std::string> side_by_side_files, over_under_files;
  for (int frame = 7; frame < 11; ++frame) {
    side_by_side_files.push_back(files_.file("S." + std::to_string(frame) + ".bmp"));
    over_under_files.push_back(files_.file("O." + std::to_string(frame) + ".bmp"));
  }

  // Describes one form: its command line and what each of its lines must say, namely the
  // judgements, the first frame number, the files named, the layout and whether the eyes were
  // swapped.
  struct Form {
    const char* name;
    std::vector<std::string> arguments;
    long first_frame;  // a list's pairs are numbered by their lines, a video's frames from 0
    const std::vector<Judgement>& expected;
    std::vector<std::string> firsts;  // the inputs each line names
    std::vector<std::string> seconds;
    std::string layout;
    bool swapped;
  };
  const Form forms[] = {
      {"list", {"--batch", files_.file("film.tsv")}, 3, listed, lefts, rights, "two files", false},
      {"sequences",
       {"--left", left_pattern, "--right", right_pattern, "--frames", "7-10"},
       7,
       alone,
       lefts,
       rights,
       "two files",
       false},
      {"side by side",
       {"--stereo", files_.file("S.%d.bmp"), "--layout", "sbs", "--frames", "7-10"},
       7,
       alone,
       side_by_side_files,
       no_second,
       "sbs",
       false},
      {"over-under, right eye first",
       {"--stereo", files_.file("O.%d.bmp"), "--layout", "ou", "--swap", "--frames", "7-10"},
       7,
       alone,
       over_under_files,
       no_second,
       "ou",
       true},
      {"two videos",
       {"--left", left_video, "--right", right_video},
       0,
       alone,
       std::vector<std::string>(pairs.size(), left_video),
       std::vector<std::string>(pairs.size(), right_video),
       "two files",
       false},
      {"a side-by-side video",
       {"--stereo", stereo_video, "--layout", "sbs"},
       0,
       alone,
       std::vector<std::string>(pairs.size(), stereo_video),
       no_second,
       "sbs",
       false},
      {"FFV1 in Matroska",
       {"--stereo", matroska, "--layout", "sbs"},
       0,
       alone,
       std::vector<std::string>(pairs.size(), matroska),
       no_second,
       "sbs",
       false},
      {"FFV1 in AVI",
       {"--stereo", avi, "--layout", "sbs"},
       0,
       alone,
       std::vector<std::string>(pairs.size(), avi),
       no_second,
       "sbs",
       false},
      {"lossless JPEG 2000 in MXF",
       {"--stereo", mxf, "--layout", "sbs"},
       0,
       alone,
       std::vector<std::string>(pairs.size(), mxf),
       no_second,
       "sbs",
       false},
  };
  // Every form runs at -d 320 and must give one line per pair, in order.
  for (const Form& form : forms) {
    std::vector<std::string> arguments = form.arguments;
    arguments.insert(arguments.end(), {"-d", kResolution});
    const test::ProgramRun r = run(arguments);
    EXPECT_EQ(r.exit_status, 0) << form.name << r.err;
    const std::vector<json> lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), pairs.size()) << form.name << r.out;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(judgement_of(lines[i]), form.expected[i]) << form.name << " pair " << i;
      // Lines are numbered from first_frame: 3 for the list, 7 for the sequences and 0 for videos.
      EXPECT_EQ(lines[i]["frame"], form.first_frame + static_cast<long>(i)) << form.name;
      const json& inputs = lines[i]["inputs"];
      EXPECT_EQ(inputs["first"], form.firsts[i]) << form.name;
      EXPECT_EQ(inputs["second"], form.seconds[i]) << form.name;
      EXPECT_EQ(inputs["layout"], form.layout) << form.name;
      EXPECT_EQ(inputs["swapped"], form.swapped) << form.name;
      EXPECT_EQ(inputs["width"], kWidth) << form.name;
      EXPECT_EQ(inputs["height"], kHeight) << form.name;
    }
    // Pairs 0 and 3 form and pairs 1 and 2 do not, in every form. The list's third pair, judged at
    // 640, keeps its verdict even though its counts change.
    EXPECT_NE(r.err.find("4 pairs: 2 can form, 2 can NOT form, 0 failed"), std::string::npos) << r.err;
  }
}

// Lossy video as cameras and editors deliver it: H.264 in 4:2:0 YUV, converted to RGB with vector code that
// writes past the end of a row when sixteen divides the width (here 1416 = 2 x 708), and MPEG-2 in MXF.
// Every frame is read and judged; the second eye's colour cast settles each verdict in the colour check.
TEST_F(BatchTest, LossyVideosOfAWidthSixteenDividesAreReadFrameByFrame) {
  // Each eye is 708 x 500, so a side-by-side frame is 1416 pixels wide, a multiple of sixteen.
  constexpr int kEyeWidth = 708;
  constexpr int kEyeHeight = 500;
  constexpr int kFrames = 4;
  std::vector<RgbImage> frames;
  for (int i = 0; i < kFrames; ++i) {
    const RgbImage eye = test::soft_scene(kEyeWidth, kEyeHeight, i);
    RgbImage cast = eye;
    // The right eye's channel 2 is set to 255 over 500 x 300 pixels, and every frame must still
    // fail the colour check after lossy coding.
    for (int y = 100; y < 400; ++y) {
      for (int x = 100; x < 600; ++x) cast.at(x, y)[2] = 255;
    }
    frames.push_back(test::both_eyes(eye, cast, true));
  }
  // Encoder arguments for H.264 in 4:2:0, used for both the MP4 and the MOV file.
  const std::vector<std::string> h264{"-c:v", "libx264", "-crf", "16", "-pix_fmt", "yuv420p"};
  const struct {
    const char* name;
    std::vector<std::string> encoding;
  } videos[] = {{"sbs.mp4", h264}, {"sbs.mov", h264}, {"sbs.mxf", {"-c:v", "mpeg2video", "-q:v", "2"}}};
  for (const auto& video : videos) {
    const std::string path = files_.file(video.name);
    test::write_video(path, frames, video.encoding);
    const test::ProgramRun r = run({"--stereo", path, "--layout", "sbs", "-d", kResolution});
    EXPECT_EQ(r.exit_status, 0) << video.name << r.err;
    const std::vector<json> lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kFrames)) << video.name << r.out << r.err;
    for (int i = 0; i < kFrames; ++i) {
      EXPECT_EQ(lines[i]["frame"], i) << video.name;
      EXPECT_EQ(lines[i]["inputs"]["width"], kEyeWidth) << video.name;
      EXPECT_EQ(lines[i]["inputs"]["height"], kEyeHeight) << video.name;
      // A line holding an error instead of a verdict shows its error text in the failure message.
      EXPECT_EQ(lines[i].value("verdict", lines[i].value("error", "")), "can NOT form") << video.name;
      EXPECT_GT(lines[i]["lumcolor"].value("count", 0), 0) << video.name << " frame " << i;
    }
  }
}

// Four pairs that fail in different ways: frame 2 loses its right eye, frame 3's right eye is one
// row taller, and frame 4's left file holds only four bytes. Each failure becomes a line with an
// error in place of the verdict that still names both inputs.
TEST_F(BatchTest, APairThatCannotBeJudgedIsReportedAndTheRunGoesOn) {
  const RgbImage scene = test::soft_scene(kWidth, kHeight, 0);
  const auto [left, right] = sequences({{scene, scene}, {scene, scene}, {scene, scene}, {scene, scene}}, 1);
  std::remove(files_.file("R.2.bmp").c_str());
  image("R.3.bmp", test::soft_scene(kWidth, kHeight + 1, 0));
  test::write_file(files_.file("L.4.bmp"), {'B', 'M', 0, 0});
  const std::string expected_errors[] = {
      "",
      "cannot read image '" + files_.file("R.2.bmp") + "': No such file or directory",
      "the images are not the same size: '" + files_.file("L.3.bmp") + "' is 64 x 84 pixels, '" +
          files_.file("R.3.bmp") + "' is 64 x 85",
      "cannot read image '" + files_.file("L.4.bmp") + "': the file is shorter than a BMP header (54 bytes)",
  };
  const test::ProgramRun r = run({"--left", left, "--right", right, "--frames", "1-4", "-d", kResolution});
  // Status 1 because pairs failed; the resumed run further on that fails none exits with 0.
  EXPECT_EQ(r.exit_status, 1) << r.err;
  const std::vector<json> lines = json_lines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].value("error", ""), expected_errors[i]) << i;
    EXPECT_EQ(lines[i].contains("verdict"), expected_errors[i].empty()) << i;
    EXPECT_EQ(lines[i]["inputs"]["first"], files_.file("L." + std::to_string(i + 1) + ".bmp")) << i;
    EXPECT_EQ(lines[i]["inputs"]["second"], files_.file("R." + std::to_string(i + 1) + ".bmp")) << i;
  }
  EXPECT_NE(r.err.find("4 pairs: 1 can form, 0 can NOT form, 3 failed"), std::string::npos) << r.err;

  // A frame that the shorter of two videos lacks is a failed pair too.
  test::write_video(files_.file("left.mov"), {scene, scene});
  test::write_video(files_.file("right.mov"), {scene});
  const test::ProgramRun videos =
      run({"--left", files_.file("left.mov"), "--right", files_.file("right.mov"), "-d", kResolution});
  EXPECT_EQ(videos.exit_status, 1) << videos.err;
  const std::vector<json> video_lines = json_lines(videos.out);
  ASSERT_EQ(video_lines.size(), 2u) << videos.out;
  EXPECT_EQ(video_lines[0]["verdict"], "can form");
  // Video frames count from 0, so the one-frame video's last frame is 0 and frame 1 cannot be
  // read.
  EXPECT_EQ(video_lines[1]["error"],
            "cannot read frame 1 of '" + files_.file("right.mov") + "': the video's last frame is 0");

  // A file that is no video, where a video is expected, stops the run before any pair.
  const test::ProgramRun not_video =
      run({"--left", files_.file("L.1.bmp"), "--right", files_.file("R.1.bmp")});
  EXPECT_EQ(not_video.exit_status, 1);
  // Status 1, not the 2 of a usage error, and a single message line naming the file.
  EXPECT_EQ(not_video.err, "QUORVA: cannot read video '" + files_.file("L.1.bmp") +
                               "': not a video (a numbered sequence needs a frame field such as %04d)\n");
  EXPECT_EQ(not_video.out, "");
}

// Uses two pairs that the single run says cannot form. With --planes, each batch line must equal
// the single report. Without it, the line keeps the verdict, inputs, geometry and counts but
// leaves out each check's detail.
TEST_F(BatchTest, EachLineIsThePairsReportWithThePlanesOnlyWhenAsked) {
  const auto film = film_pairs();
  const auto [left, right] = sequences({film[1], film[2]}, 1);  // the contour check flags one, the colour one
  const std::vector<std::string> arguments{"--left",   left,  "--right", right,
                                           "--frames", "1-2", "-d",      kResolution};
  std::vector<std::string> with_planes = arguments;
  with_planes.push_back("--planes");
  const test::ProgramRun full = run(with_planes);
  const test::ProgramRun plain = run(arguments);
  EXPECT_EQ(full.exit_status, 0) << full.err;
  EXPECT_EQ(plain.exit_status, 0) << plain.err;
  const std::vector<json> full_lines = json_lines(full.out);
  const std::vector<json> plain_lines = json_lines(plain.out);
  ASSERT_EQ(full_lines.size(), 2u);
  ASSERT_EQ(plain_lines.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const std::string number = std::to_string(i + 1);
    const test::ProgramRun single =
        run({files_.file("L." + number + ".bmp"), files_.file("R." + number + ".bmp"), "-d", kResolution,
             "--json", "-"});
    ASSERT_EQ(single.exit_status, 0) << single.err;
    const json report = json::parse(single.out);
    ASSERT_EQ(report["verdict"], "can NOT form");

    json line = full_lines[i];
    EXPECT_EQ(line["frame"], i + 1);
    // frame and seconds are the only keys that a batch line adds to the pair's report.
    EXPECT_TRUE(line["seconds"].is_number());
    line.erase("frame");
    line.erase("seconds");
    EXPECT_EQ(line, report) << "with --planes, the line is the pair's report";

    const json& quick = plain_lines[i];
    EXPECT_EQ(quick["verdict"], report["verdict"]);
    EXPECT_EQ(quick["inputs"], report["inputs"]);
    EXPECT_EQ(quick["geometry"], report["geometry"]);
    EXPECT_EQ(quick["lumcolor"]["count"], report["lumcolor"]["count"]);
    // The contour count is compared only when the colour check found nothing, as judged_alone runs
    // the contour check only then.
    if (report["lumcolor"]["count"] == 0) {
      EXPECT_EQ(quick["contour"]["count"], report["contour"]["count"]);
    }
    for (const char* field : {"max_mean_difference", "max_window", "regions"}) {
      EXPECT_FALSE(quick["lumcolor"].contains(field)) << field;
    }
    EXPECT_FALSE(quick["contour"].contains("windows"));
    for (const json& offset : quick["contour"]["offsets"]) EXPECT_FALSE(offset.contains("merged"));
    ASSERT_FALSE(report["contour"]["offsets"].empty());
    // With --planes, each offset's merged list has one entry per thread: x_threads times y_threads
    // from the report's geometry.
    EXPECT_EQ(line["contour"]["offsets"][0]["merged"].size(),
              report["geometry"]["x_threads"].get<std::size_t>() *
                  report["geometry"]["y_threads"].get<std::size_t>());
  }
}

// The lines of a result file without the time each pair took, which differs from run to run.
std::string without_seconds(const std::string& text, bool csv) {
  // Removes the per-pair time from every complete line, so two runs' files can be compared. Text
  // after the last newline is kept as it is, so a cut line still shows in a comparison.
  std::string result;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (csv) {  // the seventh field (no path here holds a comma)
      // Finds the sixth comma, then erases the field's text up to the next comma and keeps both
      // commas, so 'a,b,c,d,e,f,1.2,g' becomes 'a,b,c,d,e,f,,g'. The header loses its seventh name
      // in the same way.
      std::size_t seconds_comma = 0;
      for (int i = 0; i < 6; ++i) seconds_comma = line.find(',', seconds_comma) + 1;
      line.erase(seconds_comma, line.find(',', seconds_comma) - seconds_comma);
    } else {
      // A JSON line is parsed, stripped of 'seconds' and printed again.
      json object = json::parse(line);
      object.erase("seconds");
      line = object.dump();
    }
    result += line + '\n';
  }
  return result + text.substr(start);
}

// Counts '\n' characters, so a final line without one is not counted.
std::size_t count_lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Six pairs: frames 1 and 4 have a white right eye and cannot form, frame 3 lacks its right image
// and fails, and the rest form. The uninterrupted run is the reference. The CSV output has a
// header as well, hence 7 lines against 6.
TEST_F(BatchTest, ResumingAnInterruptedRunGivesTheOutputOfAnUninterruptedOne) {
  const RgbImage scene = test::soft_scene(kWidth, kHeight, 0);
  const RgbImage other = test::uniform_image(kWidth, kHeight, 255, 255, 255);
  std::vector<std::pair<RgbImage, RgbImage>> pairs;
  pairs.reserve(6);
  for (int i = 0; i < 6; ++i) pairs.push_back({scene, i % 3 == 0 ? other : scene});
  const auto [left, right] = sequences(pairs, 1);
  std::remove(files_.file("R.3.bmp").c_str());  // a failed pair is a line too

  for (const bool csv : {false, true}) {
    SCOPED_TRACE(csv ? "CSV" : "JSON lines");
    std::vector<std::string> arguments{"--left",   left,  "--right", right,
                                       "--frames", "1-6", "-d",      kResolution};
    if (csv) arguments.push_back("--csv");
    // Runs with --out into the given file, adding --resume when asked. The format follows the
    // outer loop.
    auto run_into = [&](const std::string& out, bool resume) {
      std::vector<std::string> all = arguments;
      all.insert(all.end(), {"--out", out});
      if (resume) all.push_back("--resume");
      return run(all);
    };
    const std::string format = csv ? ".csv" : ".jsonl";
    const std::string whole_path = files_.file("whole" + format);
    // Status 1 because frame 3 fails.
    EXPECT_EQ(run_into(whole_path, false).exit_status, 1);
    const std::string whole = without_seconds(slurp(whole_path), csv);
    ASSERT_EQ(count_lines(whole), csv ? 7u : 6u);

    // Killed while writing a line: the unfinished line is cut off and its pair judged again.
    const std::string cut_path = files_.file("cut" + format);
    const std::string written = slurp(whole_path);
    std::size_t cut = 0;
    // Keeps the first three lines and nine bytes of the fourth. In JSON those lines are frames 1
    // to 3, frame 3 being the failed one. In CSV they are the header and frames 1 and 2. Either
    // way, two pairs with a verdict remain, matching the summary's '2 already in the output'.
    for (int i = 0; i < 3; ++i) cut = written.find('\n', cut) + 1;
    test::write_file(cut_path, std::vector<std::uint8_t>(
                                   written.begin(), written.begin() + static_cast<std::ptrdiff_t>(cut + 9)));
    const test::ProgramRun resumed = run_into(cut_path, true);
    EXPECT_EQ(resumed.exit_status, 1);
    // Resuming must produce the uninterrupted file exactly, apart from seconds, so the cut line
    // must be dropped and written again whole.
    EXPECT_EQ(without_seconds(slurp(cut_path), csv), whole);
    EXPECT_NE(resumed.err.find("6 pairs: 3 can form, 2 can NOT form, 1 failed"), std::string::npos)
        << resumed.err;
    EXPECT_NE(resumed.err.find("; 2 already in the output"), std::string::npos)
        << "the failed pair is judged again: " << resumed.err;

    // Other viewing conditions than the file's are refused, naming both, and the file is left as it was.
    std::vector<std::string> other_conditions = arguments;
    // The later -d 640 and -r 1.5 override the earlier -d, as the refusal's wording shows. The
    // refusal names frame 1, the file's first line.
    other_conditions.insert(other_conditions.end(),
                            {"-d", "640", "-r", "1.5", "--out", cut_path, "--resume"});
    const test::ProgramRun mixed = run(other_conditions);
    EXPECT_EQ(mixed.exit_status, 2);
    EXPECT_EQ(mixed.err,
              "QUORVA: '" + cut_path +
                  "' holds frame 1 judged with -s 2 -l 160 -d 320 -r 1, and this run judges it with "
                  "-s 2 -l 160 -d 640 -r 1.5; nothing was added to it (resume with the same viewing "
                  "conditions, or write to another file)\n");
    EXPECT_EQ(without_seconds(slurp(cut_path), csv), whole);

    // Once the missing image is there, resuming judges the pair that failed, and only that one; its line
    // takes the place of the error's.
    image("R.3.bmp", scene);
    const test::ProgramRun retried = run_into(whole_path, true);
    EXPECT_EQ(retried.exit_status, 0) << retried.err;
    EXPECT_NE(retried.err.find("6 pairs: 4 can form, 2 can NOT form, 0 failed; "), std::string::npos)
        << retried.err;
    // Five pairs already hold verdicts, so only frame 3 is judged.
    EXPECT_NE(retried.err.find("; 5 already in the output"), std::string::npos) << retried.err;
    const std::string after = slurp(whole_path);
    EXPECT_EQ(count_lines(after), csv ? 7u : 6u) << after;
    EXPECT_EQ(after.find("No such file"), std::string::npos) << after;
    // Removed again so the CSV pass starts with the same failing pair.
    std::remove(files_.file("R.3.bmp").c_str());
  }
}

// An interrupted run must leave only whole lines, the first lines of an uninterrupted run, and
// resuming it must give that run's file apart from timings.
TEST_F(BatchTest, CtrlCLeavesWholeLinesAndResumeCompletesTheRun) {
  const RgbImage scene = test::soft_scene(kWidth, kHeight, 0);
  const auto [left, right] = sequences(std::vector<std::pair<RgbImage, RgbImage>>(5, {scene, scene}), 1);
  const std::vector<std::string> arguments{"--left",   left,  "--right", right,
                                           "--frames", "1-5", "-d",      kResolution};
  auto run_into = [&](const std::string& out, bool resume) {
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--out", out});
    if (resume) all.push_back("--resume");
    return run(all);
  };
  EXPECT_EQ(run_into(files_.file("whole.jsonl"), false).exit_status, 0);
  const std::string whole = without_seconds(slurp(files_.file("whole.jsonl")), false);

  const std::string stopped_path = files_.file("stopped.jsonl");
  std::vector<std::string> all = arguments;
  all.insert(all.end(), {"--out", stopped_path});
  // Started in the background so it can be signalled, with its output sent to files. The wait
  // polls every 2 ms until the first line is in the file, so the signal arrives during the run.
  const int pid = test::start_quorva(all, work_.path(), files_.file("stdout"), files_.file("stderr"));
  while (count_lines(slurp(stopped_path)) < 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  kill(pid, SIGINT);
  // The exit status is 128 plus the signal number, as a shell reports a process ended by a signal.
  EXPECT_EQ(test::wait_for_exit(pid), 128 + SIGINT);
  const std::string stopped = slurp(stopped_path);
  EXPECT_LT(count_lines(stopped), 5u) << "stopped before the end";
  // rfind with position 0 checks that the stopped file is a prefix of the whole output.
  EXPECT_EQ(whole.rfind(without_seconds(stopped, false), 0), 0u) << "whole lines, the first ones";
  EXPECT_NE(slurp(files_.file("stderr")).find("pairs left; --resume goes on"), std::string::npos);
  EXPECT_EQ(run_into(stopped_path, true).exit_status, 0);
  EXPECT_EQ(without_seconds(slurp(stopped_path), false), whole);
}

// A pair that passes both checks at all 1849 sampling offsets of -s 43 takes minutes; a termination signal
// ends it at the checks' next kernel launch, in the single run and in every batch form, and leaves whole
// lines only: the pairs judged before it, never the one it cut short.
TEST_F(BatchTest, ATerminationSignalStopsThePairInProgressAtItsNextLaunch) {
  // The cast block differs from the scene only in channel 2, over 400 x 300 pixels.
  const RgbImage scene = test::soft_scene(640, 480, 0);
  RgbImage cast = scene;
  for (int y = 100; y < 400; ++y) {
    for (int x = 100; x < 500; ++x) cast.at(x, y)[2] = 255;
  }
  const std::string slow = image("slow.bmp", scene);
  const std::string quick = image("quick.bmp", cast);  // with `slow`, judged at once by the colour check
  // The list's first pair is judged at once and two slow pairs follow. The sequences and the video
  // also hold the quick pair first.
  const std::string list_text =
      slow + "," + quick + "\n" + slow + "," + slow + "\n" + slow + "," + slow + "\n";
  test::write_file(files_.file("list.csv"), std::vector<std::uint8_t>(list_text.begin(), list_text.end()));
  sequences({{scene, cast}, {scene, scene}, {scene, scene}}, 1);
  const std::string video = files_.file("film.mov");
  test::write_video(video, {test::both_eyes(scene, cast, true), test::both_eyes(scene, scene, true)});
  const std::string out = files_.file("out.jsonl");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int signal;
    const char* says;
  } forms[] = {
      {"one pair",
       {slow, slow, "--json", files_.file("report.json")},
       SIGTERM,
       "QUORVA: stopped by SIGTERM; no verdict\n"},
      {"a list",
       {"--batch", files_.file("list.csv"), "--out", out},
       SIGINT,
       "stopped by Ctrl-C (SIGINT) with 2 pairs left; --resume goes on\n"},
      {"sequences",
       {"--left", files_.file("L.%d.bmp"), "--right", files_.file("R.%d.bmp"), "--frames", "1-3", "--out",
        out},
       SIGHUP,
       "stopped by SIGHUP with 2 pairs left; --resume goes on\n"},
      {"a side-by-side video",
       {"--stereo", video, "--layout", "sbs", "--out", out},
       SIGTERM,
       "stopped by SIGTERM with 1 pairs left; --resume goes on\n"},
  };
  // For each form: start it with -s 43, signal it while a slow pair is being judged, and require
  // it to exit with 128 plus the signal within 60 s. Standard error must end with the expected
  // words, and only the quick pair's line may be left.
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    // Removed so the wait below sees this form's first line, not a line left by the form before.
    std::remove(out.c_str());
    std::vector<std::string> arguments = form.arguments;
    arguments.insert(arguments.end(), {"-s", "43"});
    // Batch forms start with an option, while the single run starts with a path.
    const bool batch = arguments[0].rfind("--", 0) == 0;
    const int pid = test::start_quorva(arguments, work_.path(), files_.file("stdout"), files_.file("stderr"));
    // Waits until the quick pair's line is written, so the signal falls on a slow pair.
    if (batch) {
      while (count_lines(slurp(out)) < 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // well into the slow pair's offsets
    kill(pid, form.signal);
    ASSERT_EQ(test::wait_for_exit_within(pid, 60), 128 + form.signal) << slurp(files_.file("stderr"));
    const std::string err = slurp(files_.file("stderr"));
    const std::size_t says = std::strlen(form.says);
    // The count of pairs left includes the pair cut short: the list has 3 pairs with 1 done, so 2
    // are left; the video has 2 frames with 1 done, so 1 is left.
    EXPECT_TRUE(err.size() >= says && err.compare(err.size() - says, says, form.says) == 0) << err;
    if (batch) {
      const std::vector<json> lines = json_lines(slurp(out));
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0]["verdict"], "can NOT form");
    } else {
      // The single run's printed text must end with a newline but hold no result, and no report
      // file may exist.
      const std::string printed = slurp(files_.file("stdout"));
      EXPECT_EQ(printed.back(), '\n');
      EXPECT_EQ(printed.find("QUORVA Result"), std::string::npos) << printed;
      EXPECT_FALSE(std::ifstream(files_.file("report.json")).good()) << "no report of a pair not judged";
    }
  }
}

// Progress is shown only on a terminal; through a pipe standard error holds no '\r' and no rate.
TEST_F(BatchTest, ProgressShowsOnATerminalOnly) {
  const RgbImage scene = test::soft_scene(kWidth, kHeight, 0);
  const auto [left, right] = sequences({{scene, scene}, {scene, scene}}, 1);
  const std::vector<std::string> arguments{"--left", left, "--right",   right,   "--frames",
                                           "1-2",    "-d", kResolution, "--out", files_.file("out")};
  const test::ProgramRun logged = run(arguments);
  EXPECT_EQ(logged.exit_status, 0);
  EXPECT_EQ(logged.err.find('\r'), std::string::npos) << logged.err;
  EXPECT_EQ(logged.err.find("pairs/s"), std::string::npos) << logged.err;

  const test::TerminalRun shown = test::run_quorva_on_terminal(arguments, work_.path());
  EXPECT_EQ(shown.exit_status, 0);
  // On a terminal the bar is 30 cells: all dots at 0/2, then 15 '#' and 15 dots at 1/2. The time
  // left starts '0:0', which means under ten seconds.
  EXPECT_NE(shown.shown.find("\r[" + std::string(30, '.') + "] 0/2 pairs"), std::string::npos) << shown.shown;
  EXPECT_NE(shown.shown.find("\r[" + std::string(15, '#') + std::string(15, '.') + "] 1/2 pairs  "),
            std::string::npos)
      << shown.shown;
  EXPECT_NE(shown.shown.find(" pairs/s  0:0"), std::string::npos) << shown.shown;
  EXPECT_NE(shown.shown.find("2 pairs: 2 can form, 0 can NOT form, 0 failed"), std::string::npos);
  // Showing progress leaves the result file as it is, with two lines.
  EXPECT_EQ(count_lines(slurp(files_.file("out"))), 2u);
}

// A usage error exits with 2 and prints the usage. A missing list is a run error that exits with 1
// and prints one message line without usage. Neither writes to standard output or creates a file
// in the work directory.
TEST_F(BatchTest, AUsageErrorIsNamedOnStandardErrorAndNothingElseIsWritten) {
  const test::ProgramRun r = run({"--batch", files_.file("list.csv"), "--resume"});
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.err.rfind("QUORVA: --resume needs --out FILE or --report DIR\nbatch usage:\n", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
  const test::ProgramRun missing = run({"--batch", files_.file("absent.csv")});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.err,
            "QUORVA: cannot read the list '" + files_.file("absent.csv") + "': No such file or directory\n");
  EXPECT_EQ(missing.out, "");
  EXPECT_TRUE(work_.entries().empty());
}

}  // namespace
}  // namespace quorva
