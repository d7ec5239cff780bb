// An image encoded by OpenImageIO into memory rather than into a file, so that the bytes go through the one
// place that writes outputs (output_file.h). Used by the modules that draw the map and write the disparity
// map.
#pragma once

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <memory>
#include <string>
#include <vector>

namespace quorva {

// Encodes an image of `spec` in the format that `format_path`'s extension names; `write` puts the pixels
// into the opened ImageOutput and says whether it could. On failure `reason` says why.
template <typename Write>
bool encode_image(const std::string& format_path, const OIIO::ImageSpec& spec, Write write,
                  std::string& bytes, std::string& reason) {
  std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(format_path);
  if (!out) {
    reason = OIIO::geterror();
    return false;
  }
  std::vector<unsigned char> buffer;
  OIIO::Filesystem::IOVecOutput memory(buffer);
  if (!out->set_ioproxy(&memory)) {
    reason = std::string("OpenImageIO's ") + out->format_name() + " writer cannot write into memory";
    return false;
  }
  if (!out->open(format_path, spec) || !write(*out) || !out->close()) {
    reason = out->geterror();
    return false;
  }
  bytes.assign(buffer.begin(), buffer.end());
  return true;
}

}  // namespace quorva
