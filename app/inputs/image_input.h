// Bringing the two eyes' images into the form the checks take.
#pragma once

#include <string>

#include "images/bmp_image.h"
#include "images/colour_image.h"
#include "images/size_check.h"

namespace quorva {

// Reads one eye's image: `.bmp` files, and paths that are not regular files, with the program's own BMP
// reader; every other file through OpenImageIO. `check` is asked once the header gives the size; its refusal
// becomes `error` as it stands. On any other failure `error` names the file and the reason.
bool read_image(const std::string& path, ColourImage& image, std::string& error, const SizeCheck& check = {});

// The byte values of a BMP image as floats; false when the memory cannot be had.
bool colour_image_of(const BmpImage& bmp, ColourImage& image);

}  // namespace quorva
