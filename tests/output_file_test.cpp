// The one writer of outputs, on the kinds of path a user can give it: files, links, devices, FIFOs, and the
// hidden temporary files that a killed run leaves.
#include "report/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "report/temporary_files.h"
#include "support/bmp_writer.h"
#include "support/fifo_capture.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace quorva {
namespace {

bool is_link(const std::string& path) {
  struct stat entry;
  return ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
}

// A process id that no process has: a child's, after it ended and was reaped.
pid_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Makes a character device node in `folder` as the system's null (1, 3) or full (1, 7) device; only root can.
bool make_device(const std::string& path, unsigned minor) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, minor)) == 0;
}

// Writes larger than `bytes` fail with EFBIG, as under `ulimit -f`, while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_handler_;
};

TEST(OutputFile, AFileIsReplacedWholeOnlyWhenCommittedAndKeepsItsPermissions) {
  test::TempDir dir;
  const std::string path = dir.file("r.json");
  test::write_text(path, "earlier");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.open(path, error)) << error;
  ASSERT_TRUE(file.write("new ", error)) << error;
  EXPECT_EQ(test::read_text(path), "earlier") << "nothing is seen before the file is complete";
  const std::vector<std::string> during = dir.entries();
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[0].rfind(".r.json.quorva-" + std::to_string(::getpid()) + "-", 0), 0u) << during[0];
  ASSERT_TRUE(file.write_and_commit("report", error)) << error;
  EXPECT_EQ(test::read_text(path), "new report");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"r.json"});
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0640u);
}

TEST(OutputFile, AFileNotCommittedIsNeverWritten) {
  test::TempDir dir;
  test::write_text(dir.file("kept"), "earlier");
  {
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(dir.file("kept"), error)) << error;
    ASSERT_TRUE(file.write("half", error));
    OutputFile fresh;
    ASSERT_TRUE(fresh.open(dir.file("new"), error)) << error;
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"kept"});
  EXPECT_EQ(test::read_text(dir.file("kept")), "earlier");
}

// Links are followed to the file they lead to, which is written in place of the earlier one; every link of
// the chain stays a link.
TEST(OutputFile, ALinkIsFollowedAndItsTargetWrittenWhole) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, its target as written
    std::string written;                                     // the file the content lands in
    bool target_there;
  };
  const Case cases[] = {
      {"to a file", {{"out.json", "real.json"}}, "real.json", true},
      {"dangling", {{"out.json", "made.json"}}, "made.json", false},
      {"a chain through folders", {{"out.json", "a/first"}, {"a/first", "../b/t.json"}}, "b/t.json", true},
      {"absolute", {{"out.json", "@/b/abs.json"}}, "b/abs.json", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("b").c_str(), 0755), 0);
    if (c.target_there) test::write_text(dir.file(c.written), "earlier");
    for (const auto& [link, target] : c.links) {
      const std::string to = target[0] == '@' ? dir.path() + target.substr(1) : target;
      ASSERT_EQ(::symlink(to.c_str(), dir.file(link).c_str()), 0);
    }
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(dir.file("out.json"), error)) << error;
    ASSERT_TRUE(file.write_and_commit("report", error)) << error;
    EXPECT_EQ(test::read_text(dir.file(c.written)), "report");
    for (const auto& link : c.links) EXPECT_TRUE(is_link(dir.file(link.first))) << link.first;
  }
}

TEST(OutputFile, APathThatLeadsNowhereWritableIsRefusedWithItsReason) {
  test::TempDir dir;
  ASSERT_EQ(::symlink("loop_b", dir.file("loop_a").c_str()), 0);
  ASSERT_EQ(::symlink("loop_a", dir.file("loop_b").c_str()), 0);
  test::write_text(dir.file("file"), "x");
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {dir.path(), "Is a directory"},
      {dir.file("loop_a"), "Too many levels of symbolic links"},
      {dir.file("no/such/r.json"), "No such file or directory"},
      {dir.file("file/r.json"), "Not a directory"},
  };
  for (const Case& c : cases) {
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.open(c.path, error)) << c.path;
    EXPECT_EQ(error, "cannot write '" + c.path + "': " + c.reason);
  }
  const std::vector<std::string> untouched{"file", "loop_a", "loop_b"};
  EXPECT_EQ(dir.entries(), untouched);
}

TEST(OutputFile, AReadOnlyFileStaysAsItIs) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  test::TempDir dir;
  test::write_text(dir.file("r.json"), "earlier");
  ASSERT_EQ(::chmod(dir.file("r.json").c_str(), 0444), 0);
  OutputFile file;
  std::string error;
  EXPECT_FALSE(file.open(dir.file("r.json"), error));
  EXPECT_EQ(error, "cannot write '" + dir.file("r.json") + "': Permission denied");
}

TEST(OutputFile, AFifoIsWrittenDirectlyAndStaysAFifo) {
  test::TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::FifoCapture reader(fifo);
  OutputFile file;
  std::string error;
  EXPECT_TRUE(file.open(fifo, error)) << error;
  EXPECT_TRUE(file.write_and_commit("report", error)) << error;
  EXPECT_EQ(reader.finish(), "report");
  struct stat after;
  ASSERT_EQ(::lstat(fifo.c_str(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"pipe"});
}

TEST(OutputFile, ADeviceIsWrittenDirectlyAndItsErrorsReported) {
  test::TempDir dir;
  if (!make_device(dir.file("null"), 3) || !make_device(dir.file("full"), 7)) {
    GTEST_SKIP() << "making device nodes needs root";
  }
  for (const char* name : {"null", "full"}) {
    const std::string path = dir.file(name);
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(path, error)) << error;
    const bool written = file.write_and_commit("report", error);
    EXPECT_EQ(written, std::string(name) == "null") << name;
    if (!written) {
      EXPECT_EQ(error, "cannot write '" + path + "': No space left on device");
    }
    struct stat after;
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode)) << name << " is still a device";
  }
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"full", "null"}));
}

// A piece that cannot be written whole (here a file size limit) is cut off again, so that what the file
// held stays whole; a new file is not put in place at all.
TEST(OutputFile, APieceThatCannotBeWrittenWholeIsCutOff) {
  test::TempDir dir;
  const std::string path = dir.file("results.jsonl");
  test::write_text(path, std::string(60, 'a') + "\n");
  {
    const FileSizeLimit limit(100);
    OutputFile added;
    std::string error;
    ASSERT_TRUE(added.open_to_add(path, error)) << error;
    ASSERT_TRUE(added.holds_earlier_content());
    EXPECT_TRUE(added.write(std::string(20, 'b') + "\n", error)) << error;
    EXPECT_FALSE(added.write(std::string(40, 'c') + "\n", error));
    EXPECT_EQ(error, "cannot write '" + path + "': File too large");
    OutputFile replaced;
    ASSERT_TRUE(replaced.open(path, error)) << error;
    EXPECT_FALSE(replaced.write_and_commit(std::string(200, 'd'), error));
  }
  EXPECT_EQ(test::read_text(path), std::string(60, 'a') + "\n" + std::string(20, 'b') + "\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"results.jsonl"});
}

TEST(OutputFile, AGrowingFileIsPlacedOnceAndGrowsInPlace) {
  test::TempDir dir;
  const std::string path = dir.file("results.jsonl");
  test::write_text(path, "earlier\n");
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.open(path, error)) << error;
  ASSERT_TRUE(file.write("header\n", error));
  EXPECT_EQ(test::read_text(path), "earlier\n");
  ASSERT_TRUE(file.write("first\n", error) && file.place(error)) << error;
  EXPECT_EQ(test::read_text(path), "header\nfirst\n");
  ASSERT_TRUE(file.write("second\n", error)) << error;
  EXPECT_EQ(test::read_text(path), "header\nfirst\nsecond\n");
  ASSERT_TRUE(file.commit(error)) << error;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"results.jsonl"});
}

// Only a file that is unmistakably an abandoned temporary file of this output is removed.
TEST(OutputFile, StaleTemporaryFilesOfEndedWritersAreRemovedAndNothingElse) {
  test::TempDir dir;
  const std::string gone = std::to_string(ended_process());
  const std::string alive = std::to_string(::getppid());
  struct Entry {
    std::string name;
    bool removed;
  };
  const std::vector<Entry> entries{
      {".r.json.quorva-" + gone + "-a1B2c3", true},
      {".r.json.quorva-" + alive + "-a1B2c3", false},     // its writer runs
      {".r.json.quorva-" + gone + "-a1B2c", false},       // not mkstemp's six characters
      {".r.json.quorva-" + gone + "-a1B2c3x", false},     // more after them
      {".r.json.quorva--a1B2c3", false},                  // no process id
      {".r.json.quorva-99999999999-a1B2c3", false},       // no process id can be this large
      {".r.json.a1B2c3", false},                          // not our pattern (an older writer's, or anyone's)
      {".other.json.quorva-" + gone + "-a1B2c3", false},  // another output's
      {"r.json", false},
  };
  for (const Entry& e : entries) test::write_text(dir.file(e.name), "x");
  // Named as ours with an ended writer, but held by a live one: its lock says so.
  const std::string locked = ".r.json.quorva-" + gone + "-L0cked";
  test::write_text(dir.file(locked), "x");
  const int lock = ::open(dir.file(locked).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  // A link named as ours is not a file of ours.
  const std::string link = ".r.json.quorva-" + gone + "-Link00";
  ASSERT_EQ(::symlink("r.json", dir.file(link).c_str()), 0);

  remove_stale_temporary_files(dir.path(), "r.json");
  ::close(lock);
  std::vector<std::string> expected{locked, link};
  for (const Entry& e : entries) {
    if (!e.removed) expected.push_back(e.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.entries(), expected);
}

TEST(OutputFile, TemporaryNamesFitAFolderEntryForTheLongestNames) {
  test::TempDir dir;
  const std::string name(255, 'n');
  test::write_text(dir.file(name), "earlier");
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.open(dir.file(name), error)) << error;
  ASSERT_TRUE(file.write_and_commit("report", error)) << error;
  EXPECT_EQ(test::read_text(dir.file(name)), "report");
}

}  // namespace
}  // namespace quorva
