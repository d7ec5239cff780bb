#include "report/map_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace quorva {
namespace {

// The folder of the running program, where the module is built beside it.
std::string program_folder() {
  std::vector<char> path(4096);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return ".";
  const std::string exe(path.data(), static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

}  // namespace

bool write_findings_map(const Findings& findings, const float* first, const float* second,
                        const std::string& path, std::string& error) {
  // Kept loaded for the rest of the process: its libraries register work to do at exit.
  static void* module = nullptr;
  if (module == nullptr) {
    module = ::dlopen((program_folder() + "/" + QUORVA_MAP_MODULE).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      error = std::string("the map's drawing module could not be loaded: ") + ::dlerror();
      return false;
    }
  }
  const auto entry = reinterpret_cast<MapModuleEntry>(::dlsym(module, kMapModuleEntry));
  if (entry == nullptr) {
    error = std::string("the map's drawing module has no entry point: ") + ::dlerror();
    return false;
  }
  return entry(findings, first, second, path, error);
}

}  // namespace quorva
