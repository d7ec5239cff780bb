// The readers that need OpenImageIO, as a table of functions. They live in the module libquorva_formats.so,
// loaded the first time a file other than BMP is read: the program itself maps none of OpenImageIO's many
// libraries, so that a run on BMP files starts small and works within tight address-space limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "colour_image.h"
#include "size_check.h"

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

// The module's table, loaded once; null, with `why` saying what failed, when the module cannot be loaded.
const FormatReaders* format_readers(std::string& why);

}  // namespace quorva

// The module's entry point, looked up by name.
extern "C" const quorva::FormatReaders* quorva_format_readers();
