// Runs the whole program on two tiny fuzzed images: the input chooses the viewing conditions (windows of
// 3 to 9 pixels), the size (up to 20 pixels beyond the window), the sampling rate, the luminance, whether
// both eyes see the same image, and the pixels. Every run must end in a verdict, and the same image seen
// by both eyes can always form a single vision.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/assessment_run.h"
#include "images/bmp_image.h"

namespace {

// Resolutions whose window (with -r 1) is 3, 5, 7 and 9 pixels.
constexpr int kResolutions[] = {115, 172, 230, 287};

// Standard output goes to a file in memory, read back after each run.
int captured_stdout() {
  static const int fd = [] {
    const int memory = memfd_create("stdout", MFD_CLOEXEC);
    if (memory < 0 || dup2(memory, STDOUT_FILENO) < 0) std::abort();
    return memory;
  }();
  return fd;
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

struct MemoryImage {
  int fd = memfd_create("eye", MFD_CLOEXEC);
  ~MemoryImage() { close(fd); }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One thread: the machine is shared, and results do not depend on the thread count.
  setenv("OMP_NUM_THREADS", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const int choice = data[0] % 4;
  const int window = 3 + 2 * choice;
  const int width = window + data[1] % 21;
  const int height = width + data[2] % 21;  // portrait, as the program turns every pair
  const int sampling = 1 + data[3] % window;
  const int luminance = 2 * data[4];
  const bool same = data[5] & 1;
  const std::uint8_t* pixels = data + 6;
  const std::size_t available = size - 6;

  quorva::BmpImage eyes[2];
  MemoryImage files[2];
  std::size_t next = 0;
  for (int e = 0; e < 2; ++e) {
    if (!eyes[e].Allocate(width, height)) std::abort();
    for (auto& byte : eyes[e].pixels) byte = available == 0 ? 0 : pixels[next++ % available];
    if (same && e == 1) eyes[1].pixels = eyes[0].pixels;
    if (!eyes[e].Save(files[e].path())) std::abort();
  }

  const int out = captured_stdout();
  std::fflush(stdout);
  if (ftruncate(out, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) std::abort();
  const std::string s = std::to_string(sampling), l = std::to_string(luminance),
                    d = std::to_string(kResolutions[choice]);
  const std::string left = files[0].path(), right = files[1].path();
  const char* argv[] = {"QUORVA", left.c_str(), right.c_str(), "-s",     s.c_str(),
                        "-l",     l.c_str(),    "-d",          d.c_str()};
  const int status = quorva::run_assessment(9, argv);
  std::fflush(stdout);
  const std::string report = read_all(out);

  if (status != quorva::kExitVerdict) std::abort();
  const bool can_not = report.find("can NOT form a comfortable single vision") != std::string::npos;
  const bool can = report.find("can form a comfortable single vision") != std::string::npos;
  if (can == can_not || (same && !can)) std::abort();
  return 0;
}
