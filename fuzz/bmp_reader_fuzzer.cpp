// Fuzzes the BMP reader with arbitrary bytes, read once as a regular file and once through a pipe. Both
// must agree: the same image, or the same refusal for the same reason (which a pipe may add to).
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "images/bmp_image.h"

namespace {

// A file in memory: a regular file to the reader, with nothing left on disk.
std::string memory_file(const std::uint8_t* data, std::size_t size, int& fd) {
  fd = memfd_create("bmp", MFD_CLOEXEC);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  return "/proc/self/fd/" + std::to_string(fd);
}

// The pipe holds the whole input (they are kept below its capacity), so no writer thread is needed.
std::string pipe_file(const std::uint8_t* data, std::size_t size, int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0 || write(ends[1], data, size) != static_cast<ssize_t>(size)) std::abort();
  close(ends[1]);
  return "/proc/self/fd/" + std::to_string(ends[0]);
}

std::uint32_t field(const std::uint8_t* data, std::size_t at) {
  return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int fd = -1;
  quorva::BmpImage from_file;
  std::string file_why;
  const bool file_ok = from_file.Load(memory_file(data, size, fd), &file_why);
  close(fd);
  if (file_ok && from_file.pixels.size() != std::size_t{3} * from_file.width * from_file.height) std::abort();

  // Through a pipe the reader cannot know the size in advance and takes memory for the claimed image
  // (within its documented limit); claims above a few megabytes are left to the file path.
  if (size > 60000) return 0;
  if (size >= 26 && std::uint64_t{field(data, 18)} * field(data, 22) > (1u << 20)) return 0;
  int ends[2];
  quorva::BmpImage from_pipe;
  std::string pipe_why;
  const bool pipe_ok = from_pipe.Load(pipe_file(data, size, ends), &pipe_why);
  close(ends[0]);
  // A pipe's refusal of a file that is no BMP says also that other formats come only by their path.
  const bool same_why = pipe_why == file_why || pipe_why.rfind(file_why + "; through a pipe", 0) == 0;
  if (pipe_ok != file_ok || !same_why || from_pipe.pixels != from_file.pixels) std::abort();
  return 0;
}
