#include "inputs/image_input.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "oiio/format_readers.h"

namespace quorva {
namespace {

// `.bmp` files, and paths that are not regular files (pipes, FIFOs, process substitution, directories), which
// only the BMP reader takes: it reads front to back without seeking.
bool is_for_bmp_reader(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return true;
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".bmp";
}

}  // namespace

bool read_image(const std::string& path, ColourImage& image, std::string& error, const SizeCheck& check) {
  std::string why;
  // A refusal of the check stands as it is: it is about the pair, not about this file.
  std::string refusal;
  const SizeCheck noted = [&](std::int64_t width, std::int64_t height) {
    return refusal = refusal_of(check, width, height);
  };
  if (is_for_bmp_reader(path)) {
    BmpImage bmp;
    if (bmp.Load(path, &why, noted)) {
      if (colour_image_of(bmp, image)) return true;
      why = "not enough memory for the image";
    }
  } else if (const FormatReaders* readers = format_readers(why);
             readers && readers->read_image(path, image, why, noted)) {
    return true;
  }
  error = refusal.empty() ? "cannot read image '" + path + "': " + why : refusal;
  return false;
}

bool colour_image_of(const BmpImage& bmp, ColourImage& image) {
  ColourImage result;
  if (!result.Allocate(bmp.width, bmp.height)) return false;
  std::copy(bmp.pixels.begin(), bmp.pixels.end(), result.rgb.begin());
  image = std::move(result);
  return true;
}

}  // namespace quorva
