#include "disparity_image_output.h"

#include "disparity_writer_module.h"
#include "optional_module.h"

namespace quorva {

bool write_disparity_image(const std::string& path, const ParallaxFindings& findings, std::string& error) {
  const std::string prefix = "cannot write the disparity map '" + path + "': ";
  std::string why;
  const auto write =
      reinterpret_cast<DisparityWriter>(module_entry(kDisparityWriterModule, kDisparityWriterSymbol, why));
  if (write == nullptr) {
    error = prefix + "the image writer could not be loaded (" + why + ")";
    return false;
  }
  char reason[512] = "";
  const bool written =
      write(path.c_str(), findings.width, findings.height, findings.disparity.data(), reason, sizeof reason);
  if (!written) error = prefix + reason;
  return written;
}

}  // namespace quorva
