// The rules that refuse a pair before anything is allocated for it: a window that does not fit, and memory
// the machine does not have, so that a pair too large is refused with a reason rather than a crash.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "quorvagpu/judgement.h"
#include "quorvagpu/workspace_size.h"

namespace quorva {
namespace {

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
  if (const auto pages = number_in("/proc/self/statm"))
    mapped = *pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

// What the memory limit of the process's control group (version 2) leaves beside what the group uses.
std::optional<std::uint64_t> control_group_left() {
  std::ifstream membership("/proc/self/cgroup");
  std::string line;
  std::string group;
  while (std::getline(membership, line)) {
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
    if (name == "MemAvailable:") return kib * 1024;
  }
  return std::nullopt;
}

// The library's part: the most that any window up to this one takes, so that a larger window never counts
// less (the window grid and the levels make the workspace itself rise and fall). A window larger than the
// image, or one no workspace can be made for, counts as more than any machine has: the pair is refused for
// its window.
double workspace_bytes(std::int64_t clos, std::int64_t rows, int windowsize) {
  if (windowsize > clos) return std::numeric_limits<double>::infinity();
  unsigned long long most = 0;
  for (int w = kMinimumWindowsize; w <= windowsize; w += 2) {
    const ViewingGeometry g = geometry_of_window(w);
    const unsigned long long bytes = Binocular_Compare_bytes_Export(
        static_cast<int>(clos), static_cast<int>(rows), w, g.endlevel, g.startlevel);
    if (bytes == 0) return std::numeric_limits<double>::infinity();
    most = std::max(most, bytes);
  }
  return static_cast<double>(most);
}

// The compensated mode: the matcher, the compensated eye it gives and its copy that replaces the second eye.
double compensation_bytes(std::int64_t width, std::int64_t height, const JudgementConditions& conditions,
                          const ViewingGeometry& g) {
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  const ParallaxSettings settings = parallax_settings(conditions, g.windowsize, static_cast<int>(width));
  const unsigned long long matcher =
      Binocular_ParallaxCompensate_bytes_Export(static_cast<int>(width), static_cast<int>(height), settings);
  if (matcher == 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(matcher) + 2 * static_cast<double>(kColourPixelBytes) * pixels;
}

}  // namespace

Status admit_window(std::int64_t width, std::int64_t height, const JudgementConditions& conditions) {
  const ViewingGeometry geometry = compute_viewing_geometry(conditions.Display_Resolution, conditions.Ratio);
  if (geometry.windowsize < kMinimumWindowsize) {
    return refused("the viewing conditions (-d " + std::to_string(conditions.Display_Resolution) + ", -r " +
                   std::to_string(conditions.Ratio) + ") give an analysis window of " +
                   pixels_text(geometry.windowsize) + "; at least " + std::to_string(kMinimumWindowsize) +
                   " are needed, so nothing can be judged");
  }
  const std::int64_t clos = std::min(width, height);
  const std::int64_t rows = std::max(width, height);
  if (clos < geometry.windowsize) {
    return refused("the images (" + size_text(clos, rows) +
                   " pixels in portrait) are smaller than one analysis window of " +
                   size_text(geometry.windowsize, geometry.windowsize) + " pixels, so nothing can be judged");
  }
  return {};
}

std::uint64_t judgement_memory_bytes(std::int64_t width, std::int64_t height,
                                     const JudgementConditions& conditions) {
  constexpr std::uint64_t kBeyondAnyMachine = std::numeric_limits<std::uint64_t>::max();
  if (width <= 0 || height <= 0) return 0;
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  const ViewingGeometry g = compute_viewing_geometry(conditions.Display_Resolution, conditions.Ratio);
  double judging = workspace_bytes(std::min(width, height), std::max(width, height), g.windowsize);
  if (conditions.parallax.mode == ParallaxMode::kCompensate)
    judging += compensation_bytes(width, height, conditions, g);
  // The QC pass keeps the eyes as given, and matches a second eye whose geometry it corrected once more:
  // 81 MB beside the compensated mode's 650 MB at 1920 × 1080, measured; four images of floats hold it.
  if (conditions.parallax.qc) judging += 4 * static_cast<double>(kColourPixelBytes) * pixels;
  // Each window position's mean colour difference and flag, which a report and the text report's reasons keep
  // (a batch's line does not: counted all the same, a few megabytes).
  judging += (sizeof(float) + 1) * pixels;
  return judging >= static_cast<double>(kBeyondAnyMachine) ? kBeyondAnyMachine
                                                           : static_cast<std::uint64_t>(judging);
}

std::optional<std::uint64_t> available_memory() {
  std::optional<std::uint64_t> least;
  for (const auto& bound : {address_space_left(), control_group_left(), machine_available()}) {
    if (bound && (!least || *bound < *least)) least = bound;
  }
  return least;
}

Status memory_for_pair(std::int64_t width, std::int64_t height, std::uint64_t needed) {
  const auto available = available_memory();
  if (!available || needed <= *available) return {};
  std::ostringstream text;
  text << "judging " << width << " \u00d7 " << height << " pixels needs about " << byte_text(needed) << "; "
       << byte_text(*available) << " is available";
  return failed(text.str());
}

std::string byte_text(std::uint64_t bytes) {
  char text[32];
  if (bytes >= 1000000000) {
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  } else {
    std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
  }
  return text;
}

}  // namespace quorva
