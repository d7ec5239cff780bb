/*
 * Writes the disparity map by encoding the findings' float plane with the writer module's
 * function, loaded by name, then committing the bytes to the opened output file.
 */
#include "disparity_image_output.h"

#include "disparity_writer_module.h"
#include "optional_module.h"

namespace quorva {

bool write_disparity_image(OutputFile& file, const ParallaxFindings& findings, std::string& error) {
  const std::string& path = file.path();
  const std::string prefix = "cannot write the disparity map '" + path + "': ";
  std::string why;
  // A null entry means the module or its symbol could not be loaded, and `why` says which.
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
  // The file is written only after encoding has succeeded in memory.
  return file.write_and_commit(bytes, error);
}

}  // namespace quorva
