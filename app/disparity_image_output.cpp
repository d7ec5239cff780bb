#include "disparity_image_output.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "disparity_writer_module.h"

namespace quorva {
namespace {

// Formats that hold a float channel as it is; others would round the disparities to bytes.
bool holds_floats(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".exr" || extension == ".tif" || extension == ".tiff" || extension == ".pfm";
}

// The module beside the running program.
std::string module_path() {
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  return (program.parent_path() / kDisparityWriterModule).string();
}

}  // namespace

bool write_disparity_image(const std::string& path, const ParallaxFindings& findings, std::string& error) {
  const std::string prefix = "cannot write the disparity map '" + path + "': ";
  if (!holds_floats(path)) {
    error = prefix + "use a format that holds floats: .exr, .tif or .pfm";
    return false;
  }
  void* module = dlopen(module_path().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    error = prefix + "the image writer could not be loaded (" + dlerror() + ")";
    return false;
  }
  const auto write = reinterpret_cast<DisparityWriter>(dlsym(module, kDisparityWriterSymbol));
  char reason[512] = "the module has no writer";
  const bool written = write != nullptr && write(path.c_str(), findings.width, findings.height,
                                                 findings.disparity.data(), reason, sizeof reason);
  dlclose(module);
  if (!written) error = prefix + reason;
  return written;
}

}  // namespace quorva
