#include "disparity_image_output.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "disparity_writer_module.h"
#include "optional_module.h"

namespace quorva {
namespace {

// Formats that hold a float channel as it is; others would round the disparities to bytes.
bool holds_floats(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".exr" || extension == ".tif" || extension == ".tiff" || extension == ".pfm";
}

}  // namespace

bool write_disparity_image(OutputFile& file, const ParallaxFindings& findings, std::string& error) {
  const std::string& path = file.path();
  const std::string prefix = "cannot write the disparity map '" + path + "': ";
  if (!holds_floats(path)) {
    error = prefix + "use a format that holds floats: .exr, .tif or .pfm";
    return false;
  }
  std::string why;
  const auto encode =
      reinterpret_cast<DisparityEncoder>(module_entry(kDisparityWriterModule, kDisparityWriterSymbol, why));
  if (encode == nullptr) {
    error = prefix + "the image writer could not be loaded (" + why + ")";
    return false;
  }
  std::string bytes;
  if (!encode(path, findings.width, findings.height, findings.disparity.data(), bytes, why)) {
    error = prefix + why;
    return false;
  }
  return file.write_and_commit(bytes, error);
}

}  // namespace quorva
