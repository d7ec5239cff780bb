/*
 * Decides whether a pair fits in memory. available_memory takes the least of three optional
 * bounds: the address-space limit, the control group's files and /proc/meminfo. judging_bytes adds
 * this code's own per-pixel buffers to the library's workspace for the viewing geometry.
 * memory_shortfall compares the two and returns a message only when the need exceeds a known
 * bound.
 */
#include "memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "quorvagpu/workspace_size.h"
#include "viewing_geometry.h"

namespace quorva {
namespace {

// A failed read, as on "max" or a missing file, gives nothing rather than zero.
std::optional<std::uint64_t> number_in(const std::string& path) {
  std::ifstream file(path);
  std::uint64_t value = 0;
  if (file >> value) return value;
  return std::nullopt;  // a missing file, or "max"
}

// What the address-space limit leaves beside what the process has mapped already.
std::optional<std::uint64_t> address_space_left() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  std::uint64_t mapped = 0;
  // The first field of statm is the program's size in pages, so 1000 pages of 4096 bytes count as
  // 4096000 bytes; when statm cannot be read, nothing counts as mapped.
  if (const auto pages = number_in("/proc/self/statm"))
    mapped = *pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  // Clamped at zero so that usage above the limit never wraps around.
  return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

// What the memory limit of the process's control group (version 2) leaves beside what the group uses.
std::optional<std::uint64_t> control_group_left() {
  std::ifstream membership("/proc/self/cgroup");
  std::string line;
  std::string group;
  while (std::getline(membership, line)) {
    // Only the version-2 line, starting "0::", names the group, and the last such line wins; with
    // none, the root folder is used.
    if (line.rfind("0::", 0) == 0) group = line.substr(3);
  }
  const std::string folder = "/sys/fs/cgroup" + (group == "/" ? "" : group);
  const auto limit = number_in(folder + "/memory.max");
  if (!limit) return std::nullopt;
  const std::uint64_t used = number_in(folder + "/memory.current").value_or(0);
  return *limit > used ? *limit - used : 0;
}

std::optional<std::uint64_t> machine_available() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::uint64_t kib = 0;
  std::string unit;
  while (meminfo >> name >> kib >> unit) {
    // MemAvailable is in kB: 2048 becomes 2097152 bytes.
    if (name == "MemAvailable:") return kib * 1024;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> available_memory() {
  std::optional<std::uint64_t> least;
  for (const auto& bound : {address_space_left(), control_group_left(), machine_available()}) {
    // Unknown bounds are skipped: 8 GB left by the address space and 2 GB by the group give 2 GB.
    if (bound && (!least || *bound < *least)) least = bound;
  }
  return least;
}

std::uint64_t judging_bytes(int width, int height, int Display_Resolution, float Ratio) {
  const std::uint64_t pixels =
      std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height);
  const bool landscape = width > height;
  // Landscape pairs add 6 bytes a pixel, and every pair 24 bytes a pixel for two three-channel
  // float planes: 1920 × 1080 is 30 × 2073600 = 62208000 bytes before the workspace.
  const std::uint64_t own = (landscape ? 2 * 3 * pixels : 0) + 2 * 3 * sizeof(float) * pixels;
  const ViewingGeometry g = compute_viewing_geometry(Display_Resolution, Ratio);
  // The workspace is asked with the shorter side first.
  return own + Binocular_Compare_bytes_Export(std::min(width, height), std::max(width, height), g.windowsize,
                                              g.endlevel, g.startlevel);
}

std::string byte_text(std::uint64_t bytes) {
  char text[32];
  // 1.5e9 gives "1.5 GB"; 312000000 gives "312 MB".
  if (bytes >= 1000000000) {
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  } else {
    std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
  }
  return text;
}

std::string memory_shortfall(int width, int height, int Display_Resolution, float Ratio) {
  const auto available = available_memory();
  // An amount that cannot be known refuses nothing.
  if (!available) return "";
  const std::uint64_t needed = judging_bytes(width, height, Display_Resolution, Ratio);
  if (needed <= *available) return "";
  std::ostringstream text;
  text << "judging " << width << " \u00d7 " << height << " pixels needs about " << byte_text(needed) << "; "
       << byte_text(*available) << " is available";
  return text.str();
}

}  // namespace quorva
