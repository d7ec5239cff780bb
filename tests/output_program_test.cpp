// What the program writes never costs the user a file: an output that is an input, two outputs at one file,
// devices, FIFOs and links, a write that fails half way, a hard kill, and a report that cannot reach standard
// output — each as a user meets it, on the real program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/bmp_writer.h"
#include "support/fifo_capture.h"
#include "support/image_file_writer.h"
#include "support/program_run.h"
#include "support/stereo_scene.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace quorva {
namespace {

using test::ProgramRun;

mode_t kind_of(const std::string& path) {
  struct stat entry;
  return ::lstat(path.c_str(), &entry) == 0 ? (entry.st_mode & S_IFMT) : 0;
}

std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

bool has_temporary_file(const std::vector<std::string>& entries) {
  for (const std::string& name : entries) {
    if (name.find(".quorva-") != std::string::npos) return true;
  }
  return false;
}

// The program's files live in one folder, which is also where it runs, so that paths can be spelled
// relative to it; the inputs' bytes are kept to show that none was touched.
class OutputSafetyTest : public testing::Test {
 protected:
  void SetUp() override {
    // Textured layers at three depths: a map and a disparity map of it hardly compress.
    const test::StereoScene scene = test::make_stereo_scene(
        160, 120, {{0, 0, 0, 0, 3, 0, 21}, {30, 20, 60, 50, -5, 0, 22}, {70, 50, 50, 45, -9, 0, 23}});
    test::write_bmp(file("l.bmp"), scene.first);
    test::write_bmp(file("r.bmp"), scene.second);
    std::string error;
    ASSERT_TRUE(test::write_image_file(file("l.tif"), {test::stored_8bit(scene.first)}, error)) << error;
    ASSERT_EQ(::mkdir(file("sub").c_str(), 0755), 0);
    ASSERT_EQ(::link(file("l.bmp").c_str(), file("hard.bmp").c_str()), 0);
    ASSERT_EQ(::symlink("r.bmp", file("soft.bmp").c_str()), 0);
    ASSERT_EQ(::link(file("l.bmp").c_str(), file("seq7.bmp").c_str()), 0);
    for (const char* name : {"l.bmp", "r.bmp", "l.tif"})
      inputs_.emplace_back(name, test::read_text(file(name)));
  }

  std::string file(const std::string& name) const { return dir_.file(name); }
  ProgramRun run(const std::vector<std::string>& arguments, const test::ProgramLimits& limits = {}) {
    return test::run_quorva(arguments, dir_.path(), limits);
  }
  void expect_inputs_untouched() const {
    for (const auto& [name, bytes] : inputs_)
      EXPECT_EQ(test::read_text(file(name)), bytes) << name << " was changed";
  }

  test::TempDir dir_;
  std::vector<std::pair<std::string, std::string>> inputs_;
};

struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;  // run in the files' folder
  const char* message;                 // the whole of standard error
};

class RefusedBeforeAnyWork : public OutputSafetyTest, public testing::WithParamInterface<RefusedCase> {};

// Status 2 and one line that names both paths, before the device is chosen or an image read; the inputs
// stay as they were and nothing is written.
TEST_P(RefusedBeforeAnyWork, NothingIsReadOrWritten) {
  const RefusedCase& c = GetParam();
  test::write_text(file("list.csv"), "left,right\nl.bmp,r.bmp\n");
  const std::vector<std::string> before = dir_.entries();
  const ProgramRun r = run(c.arguments);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.err, std::string("QUORVA: ") + c.message + "\n");
  EXPECT_EQ(r.out, "");
  expect_inputs_untouched();
  EXPECT_EQ(test::read_text(file("list.csv")), "left,right\nl.bmp,r.bmp\n");
  EXPECT_EQ(dir_.entries(), before);
}

const char* const kSame = "are the same file: each output needs a file of its own";

INSTANTIATE_TEST_SUITE_P(
    Outputs, RefusedBeforeAnyWork,
    testing::Values(
        RefusedCase{"json_is_the_first_image",
                    {"l.bmp", "r.bmp", "--json", "./l.bmp"},
                    "--json './l.bmp' is the input 'l.bmp': an output never replaces an input"},
        RefusedCase{"map_is_the_second_image_spelled_otherwise",
                    {"l.bmp", "r.bmp", "--map", "sub/../r.bmp"},
                    "--map 'sub/../r.bmp' is the input 'r.bmp': an output never replaces an input"},
        RefusedCase{"json_is_a_hard_link_to_an_image",
                    {"l.bmp", "r.bmp", "--json", "hard.bmp"},
                    "--json 'hard.bmp' is the input 'l.bmp': an output never replaces an input"},
        RefusedCase{"map_is_a_link_to_an_image",
                    {"l.bmp", "r.bmp", "--map", "soft.bmp"},
                    "--map 'soft.bmp' is the input 'r.bmp': an output never replaces an input"},
        RefusedCase{"disparity_map_is_an_image",
                    {"l.tif", "r.bmp", "--parallax", "compensate", "--disparity-out", "l.tif"},
                    "--disparity-out 'l.tif' is the input 'l.tif': an output never replaces an input"},
        RefusedCase{"json_is_the_layout_file",
                    {"l.bmp", "--layout", "sbs", "--json", "l.bmp"},
                    "--json 'l.bmp' is the input 'l.bmp': an output never replaces an input"},
        RefusedCase{"json_and_map_at_one_new_file",
                    {"l.bmp", "r.bmp", "--json", "a", "--map", "sub/../a"},
                    "--json 'a' and --map 'sub/../a' are the same file: each output needs a file of its own"},
        RefusedCase{
            "disparity_map_and_json_at_one_file",
            {"l.bmp", "r.bmp", "--parallax", "compensate", "--disparity-out", "d.tif", "--json", "./d.tif"},
            "--json './d.tif' and --disparity-out 'd.tif' are the same file: each output needs a "
            "file of its own"},
        // /dev/fd/1 rather than /dev/stdout: a faulty writer renaming over it fails inside /proc instead of
        // replacing the system's link.
        RefusedCase{"json_on_standard_output_and_map_at_its_file",
                    {"l.bmp", "r.bmp", "--json", "-", "--map", "/dev/fd/1"},
                    "--json - (standard output) and --map '/dev/fd/1' are the same file: each output "
                    "needs a file of its own"},
        RefusedCase{"batch_out_is_the_list",
                    {"--batch", "list.csv", "--out", "./list.csv"},
                    "--out './list.csv' is the input 'list.csv': an output never replaces an input"},
        RefusedCase{"resumed_batch_out_is_the_list",
                    {"--batch", "list.csv", "--out", "list.csv", "--resume"},
                    "--out 'list.csv' is the input 'list.csv': an output never replaces an input"},
        RefusedCase{"batch_out_is_an_image_of_the_list",
                    {"--batch", "list.csv", "--out", "hard.bmp"},
                    "--out 'hard.bmp' is the input 'l.bmp': an output never replaces an input"},
        RefusedCase{
            "batch_out_is_a_frame_of_a_sequence",
            {"--left", "seq%d.bmp", "--right", "seq%d.bmp", "--frames", "6-7", "--out", "sub/../seq7.bmp"},
            "--out 'sub/../seq7.bmp' is the input 'seq7.bmp': an output never replaces an input"},
        RefusedCase{"report_folder_is_an_image",
                    {"--batch", "list.csv", "--report", "./l.bmp"},
                    "--report './l.bmp' is the input 'l.bmp': an output never replaces an input"},
        RefusedCase{"report_folder_is_the_result_file",
                    {"--batch", "list.csv", "--out", "results", "--report", "sub/../results"},
                    "--out 'results' and --report 'sub/../results' are the same file: each output needs a "
                    "file of its own"},
        RefusedCase{"result_file_is_the_report_page",
                    {"--batch", "list.csv", "--out", "sub/index.html", "--report", "sub"},
                    "--out 'sub/index.html' and --report 'sub/index.html' are the same file: each output "
                    "needs a file of its own"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A report's frames folder holds files it replaces (each failing frame's map, thumbnail and JSON) and, when
// begun anew, removes: an input or the result file there is refused before any work, as for any output.
TEST_F(OutputSafetyTest, AReportNeverDrawsOverAnInputOrTheResultFileInItsFramesFolder) {
  test::write_text(file("list.csv"), "left,right\nl.bmp,r.bmp\n");
  ASSERT_EQ(::mkdir(file("rep").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(file("rep/frames").c_str(), 0755), 0);
  ASSERT_EQ(::link(file("l.bmp").c_str(), file("rep/frames/frame-1.png").c_str()), 0);
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--batch", "list.csv", "--report", "rep"},
       "--report 'rep' writes 'rep/frames/frame-1.png', which is the input 'l.bmp': an output never replaces "
       "an "
       "input"},
      {{"--left", "r%d.bmp", "--right", "r%d.bmp", "--frames", "1-1", "--report", "rep", "--out",
        "rep/frames/frame-2.json"},
       "--report 'rep' writes 'rep/frames/frame-2.json', which --out 'rep/frames/frame-2.json' names too: "
       "each "
       "output needs a file of its own"},
  };
  ASSERT_EQ(::link(file("r.bmp").c_str(), file("r1.bmp").c_str()), 0);
  for (const auto& c : cases) {
    const std::vector<std::string> before = entries_of(file("rep/frames"));
    const ProgramRun r = run(c.arguments);
    EXPECT_EQ(r.exit_status, 2) << r.err;
    EXPECT_EQ(r.err, std::string("QUORVA: ") + c.message + "\n");
    EXPECT_EQ(entries_of(file("rep/frames")), before);
    EXPECT_EQ(entries_of(file("rep")), std::vector<std::string>{"frames"});
  }
  expect_inputs_untouched();
}

}  // namespace
}  // namespace quorva

namespace quorva {
namespace {

// While it lives, files the test's children write may grow to `bytes`, as under `ulimit -f`.
class ChildFileSizeLimit {
 public:
  explicit ChildFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~ChildFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  ChildFileSizeLimit(const ChildFileSizeLimit&) = delete;
  ChildFileSizeLimit& operator=(const ChildFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

TEST_F(OutputSafetyTest, AFifoGetsTheReportDirectlyAndStaysAFifo) {
  ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
  test::FifoCapture reader(file("pipe"));
  const ProgramRun r = run({"l.bmp", "r.bmp", "--json", "pipe"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(reader.finish().rfind("{\"version\":2,", 0), 0u);
  EXPECT_EQ(kind_of(file("pipe")), static_cast<mode_t>(S_IFIFO));
  EXPECT_FALSE(has_temporary_file(dir_.entries()));
}

// Device nodes made here as the system's null and full devices: the program writes them as it would write
// standard output, never renaming a file over them. Writing the null device twice is allowed.
TEST_F(OutputSafetyTest, DevicesAreWrittenDirectlyAndAFullOneFailsTheRun) {
  if (::mknod(file("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0 ||
      ::mknod(file("full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) {
    GTEST_SKIP() << "making device nodes needs root";
  }
  test::write_text(file("list.csv"), "left,right\nl.bmp,r.bmp\n");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string error;  // a line standard error ends with
  };
  const Case cases[] = {
      {{"l.bmp", "r.bmp", "--json", "null", "--map", "null"}, 0, ""},
      {{"l.bmp", "r.bmp", "--json", "full"}, 1, "QUORVA: cannot write 'full': No space left on device\n"},
      {{"--batch", "list.csv", "--out", "null"}, 0, "1 pairs: "},
      {{"--batch", "list.csv", "--out", "full"}, 1, "QUORVA: cannot write 'full': No space left on device\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run(c.arguments);
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(kind_of(file("null")), static_cast<mode_t>(S_IFCHR));
    EXPECT_EQ(kind_of(file("full")), static_cast<mode_t>(S_IFCHR));
  }
  EXPECT_FALSE(has_temporary_file(dir_.entries()));
}

// One rule for links, whichever output: the file the link leads to is written whole, the link stays.
TEST_F(OutputSafetyTest, EveryOutputFollowsALinkToItsTarget) {
  test::write_text(file("list.csv"), "left,right\nl.bmp,r.bmp\n");
  struct Case {
    std::vector<std::string> arguments;  // the output is "out" + extension
    std::string extension;
    std::string starts;  // how the written file begins
    bool target_there;   // the link leads to an earlier file; else it dangles
  };
  const Case cases[] = {
      {{"l.bmp", "r.bmp", "--json"}, ".json", "{\"version\":2,", true},
      {{"l.bmp", "r.bmp", "--json"}, ".json", "{\"version\":2,", false},
      {{"l.bmp", "r.bmp", "--map"}, ".png", "\x89PNG", true},
      {{"l.bmp", "r.bmp", "-d", "640", "--parallax", "compensate", "--disparity-out"}, ".tif", "II*", true},
      {{"--batch", "list.csv", "--out"}, ".jsonl", "{\"frame\":2,", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension + (c.target_there ? ", to an earlier file" : ", dangling"));
    const std::string link = "out" + c.extension;
    const std::string target = "sub/target" + c.extension;
    if (c.target_there) test::write_text(file(target), "earlier");
    ASSERT_EQ(::symlink(target.c_str(), file(link).c_str()), 0);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(link);
    const ProgramRun r = run(arguments);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(kind_of(file(link)), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(test::read_text(file(target)).rfind(c.starts, 0), 0u);
    EXPECT_FALSE(has_temporary_file(entries_of(file("sub"))));
    ::unlink(file(link).c_str());
    ::unlink(file(target).c_str());
  }
}

// A write that fails part way (here a file size limit of 1 KiB, as `ulimit -f 1` sets it) fails the run and
// leaves the earlier file whole.
TEST_F(OutputSafetyTest, AWriteThatFailsLeavesTheEarlierFileWhole) {
  const std::string earlier(20000, 'e');
  const std::vector<std::string> runs[] = {
      {"l.bmp", "r.bmp", "-d", "640", "--parallax", "compensate", "--disparity-out", "d.tif"},
      {"l.bmp", "r.bmp", "--map", "m.png"},
  };
  for (const std::vector<std::string>& arguments : runs) {
    const std::string& path = arguments.back();
    test::write_text(file(path), earlier);
    ProgramRun r;
    {
      const ChildFileSizeLimit limit(1024);
      r = run(arguments);
    }
    EXPECT_EQ(r.exit_status, 1) << path << ": " << r.err;
    EXPECT_EQ(r.err, "QUORVA: cannot write '" + path + "': File too large\n");
    EXPECT_TRUE(test::read_text(file(path)) == earlier) << path;
    EXPECT_FALSE(has_temporary_file(dir_.entries()));
  }
}

// A hard kill leaves the hidden temporary file behind; the next run that writes the same output removes it.
TEST_F(OutputSafetyTest, ATemporaryFileAKillLeftIsRemovedByTheNextRun) {
  const test::RgbImage large = test::soft_scene(640, 480, 0);
  test::write_bmp(file("large.bmp"), large);
  test::write_text(file("r.json"), "earlier");
  const int pid = test::start_quorva({"large.bmp", "large.bmp", "-s", "8", "--json", "r.json"}, dir_.path(),
                                     "/dev/null", "/dev/null");
  const std::string temporary = ".r.json.quorva-" + std::to_string(pid) + "-";
  auto left_behind = [&] {
    for (const std::string& name : dir_.entries()) {
      if (name.rfind(temporary, 0) == 0) return true;
    }
    return false;
  };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!left_behind() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGKILL);
  ASSERT_EQ(test::wait_for_exit(pid), 128 + SIGKILL);
  EXPECT_TRUE(left_behind());
  EXPECT_EQ(test::read_text(file("r.json")), "earlier");

  const ProgramRun r = run({"l.bmp", "r.bmp", "--json", "r.json"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_FALSE(left_behind());
  EXPECT_EQ(test::read_text(file("r.json")).rfind("{\"version\":2,", 0), 0u);
}

// Standard output on a full device: the report is lost, so the run fails, in every form.
TEST_F(OutputSafetyTest, AReportThatCannotReachStandardOutputIsAFailure) {
  test::write_text(file("list.csv"), "left,right\nl.bmp,r.bmp\n");
  const std::vector<std::string> runs[] = {
      {"l.bmp", "r.bmp"},
      {"l.bmp", "r.bmp", "--json", "-"},
      {"--batch", "list.csv"},
      {"--batch", "list.csv", "--csv"},
  };
  for (const std::vector<std::string>& arguments : runs) {
    const int pid = test::start_quorva(arguments, dir_.path(), "/dev/full", file("stderr"));
    EXPECT_EQ(test::wait_for_exit(pid), 1) << arguments[1];
    EXPECT_NE(test::read_text(file("stderr"))
                  .find("QUORVA: cannot write to standard output: No space left on device\n"),
              std::string::npos)
        << test::read_text(file("stderr"));
  }
}

}  // namespace
}  // namespace quorva
