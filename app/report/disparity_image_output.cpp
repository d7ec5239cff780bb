/*
 * Loads the image module, encodes the disparity plane to bytes in memory, and only then hands the
 * bytes to the output file to write and commit. Failures before writing put the path in front of
 * the reason.
 */
#include "report/disparity_image_output.h"

#include "oiio/oiio_module.h"

namespace quorva {

bool write_disparity_image(OutputFile& file, const ParallaxFindings& findings, std::string& error) {
  const std::string& path = file.path();
  const std::string prefix = "cannot write the disparity map '" + path + "': ";
  std::string why;
  const OiioModule* module = oiio_module(why);
  if (module == nullptr) {
    error = prefix + why;
    return false;
  }
  std::string bytes;
  if (!module->encode_disparity(path, findings.width, findings.height, findings.disparity.data(), bytes,
                                why)) {
    error = prefix + why;
    return false;
  }
  // Errors from the write itself are passed on as the output file reports them, without this
  // file's prefix.
  return file.write_and_commit(bytes, error);
}

}  // namespace quorva
