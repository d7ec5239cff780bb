// Image files read through OpenImageIO: every format it knows. The program keeps its own reader for BMP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "images/colour_image.h"
#include "images/size_check.h"

namespace quorva {

// Reads the first image of the file at `path` into the checks' float colour image:
// 8-bit samples as they are, 16-bit ones as value · 255 / 65535, floating-point ones encoded as sRGB from
// the colour space the file names (linear when it names none) and clamped to 0–1 before · 255; grey fills
// all three channels, alpha is ignored and the orientation the file records is applied. Sizes beyond the
// program's limits are refused from the header, before any pixel is decoded, and so is one that `check`
// refuses. On failure `why` says what is wrong with the file.
bool read_oiio_image(const std::string& path, ColourImage& image, std::string& why, const SizeCheck& check);

// The same for a file held in memory; `extension` ("jpg") names its format.
bool read_oiio_image_in_memory(const std::uint8_t* bytes, std::size_t size, const std::string& extension,
                               ColourImage& image, std::string& why, const SizeCheck& check);

// True when the file holds two views named "left" and "right", as parts or as channels ("right.R", …), as
// multi-view OpenEXR files do.
bool holds_stereo_views(const std::string& path);

// Reads the views named "left" and "right" of such a file; `check` is asked for each before it is decoded.
bool read_stereo_views(const std::string& path, ColourImage& left, ColourImage& right, std::string& why,
                       const SizeCheck& check);

}  // namespace quorva
