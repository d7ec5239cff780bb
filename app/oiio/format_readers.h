// The readers that need OpenImageIO, as a table of functions in the OpenImageIO module (oiio_module.h),
// loaded the first time a file other than BMP is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "images/colour_image.h"
#include "images/size_check.h"

namespace quorva {

// The functions of oiio_image_reader.h.
struct FormatReaders {
  bool (*read_image)(const std::string& path, ColourImage& image, std::string& why, const SizeCheck& check);
  bool (*read_image_in_memory)(const std::uint8_t* bytes, std::size_t size, const std::string& extension,
                               ColourImage& image, std::string& why, const SizeCheck& check);
  bool (*holds_stereo_views)(const std::string& path);
  bool (*read_stereo_views)(const std::string& path, ColourImage& left, ColourImage& right, std::string& why,
                            const SizeCheck& check);
};

// The module's readers, loaded once; null, with `why` saying what failed, when the module cannot be loaded.
const FormatReaders* format_readers(std::string& why);

}  // namespace quorva
