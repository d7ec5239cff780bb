/*
 * Writes each frame as a numbered BMP into a temporary folder, then runs ffmpeg on that image
 * sequence at 24 frames a second with the caller's stream options and the output path last. The
 * folder stays alive until ffmpeg has ended, because the function waits for it.
 */
#include "support/video_writer.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>

#include "support/temp_dir.h"

extern char** environ;

namespace quorva::test {

void write_video(const std::string& path, const std::vector<RgbImage>& frames,
                 const std::vector<std::string>& encoding) {
  TempDir dir;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    char name[32];
    // The zero-padded four-digit numbers match the frame%04d pattern given to ffmpeg.
    std::snprintf(name, sizeof name, "frame%04zu.bmp", i);
    write_bmp(dir.file(name), frames[i]);
  }
  // -nostdin keeps ffmpeg from reading the test's input, and -y overwrites an existing output.
  std::vector<std::string> all{
      "ffmpeg", "-nostdin",   "-hide_banner", "-loglevel", "error",
      "-y",     "-framerate", "24",           "-i",        dir.file("frame%04d.bmp")};
  all.insert(all.end(), encoding.begin(), encoding.end());
  all.push_back(path);
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp looks ffmpeg up on the PATH and passes on the test's environment.
  if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot run ffmpeg");
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("ffmpeg could not write " + path);
}

}  // namespace quorva::test
