/*
 * Reads the two eyes of a stereo pair, either from two image files of equal size or from one file
 * holding both. For one file, the layout picks the path. A multi-picture JPEG is read whole and
 * its first two images are decoded from memory. A file the format readers say holds stereo views
 * is read by them. Any other frame is read as one image and split by the given layout, or, under
 * auto, by a layout guessed from its size. The two-file path and the view-reading paths refuse
 * eyes of different sizes, and --swap exchanges the eyes at the end.
 */
#include "stereo_input.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "format_readers.h"
#include "image_input.h"
#include "mpo_index.h"

namespace quorva {
namespace {

// No camera writes a multi-picture file near this size; larger files are not taken into memory.
constexpr std::streamoff kMaxMpoBytes = std::streamoff{1} << 30;

bool starts_as_jpeg(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Only the first two bytes are read; 0xFF 0xD8 is the JPEG start-of-image marker, and a shorter
  // file fails the read.
  char start[2] = {};
  return file.read(start, 2) && static_cast<unsigned char>(start[0]) == 0xFF &&
         static_cast<unsigned char>(start[1]) == 0xD8;
}

bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
  // Opening at the end (ate) lets tellg give the size before any byte is read; the seek below goes
  // back to the start.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    why = std::strerror(errno);
    return false;
  }
  const std::streamoff size = file.tellg();
  // A negative tellg means the size could not be found, and it gets the same message as an
  // oversized file.
  if (size < 0 || size > kMaxMpoBytes) {
    why = "the file is larger than any multi-picture file this program reads (1 GiB)";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
    why = "the file cannot be read";
    return false;
  }
  return true;
}

// The first two images of a multi-picture file, decoded from memory.
bool read_mpo_eyes(const std::vector<std::uint8_t>& bytes, const MpoIndex& index, ColourImage& left,
                   ColourImage& right, std::string& why) {
  // An error from reading the index wins over the image count.
  if (!index.error.empty()) {
    why = index.error;
    return false;
  }
  if (index.images.size() < 2) {
    why = "the multi-picture file holds no second image";
    return false;
  }
  const char* const names[2] = {"the first image: ", "the second image: "};
  ColourImage* const eyes[2] = {&left, &right};
  for (int i = 0; i < 2; ++i) {
    const MpoImage& image = index.images[i];
    // The readers are fetched on each pass. When that fails, it fills `why`, which then gets the
    // image's name put in front.
    const FormatReaders* readers = format_readers(why);
    if (!readers ||
        !readers->read_image_in_memory(bytes.data() + image.offset, image.size, "jpg", *eyes[i], why)) {
      why.insert(0, names[i]);
      return false;
    }
  }
  return true;
}

bool read_mpo_file(const std::string& path, ColourImage& left, ColourImage& right, std::string& why) {
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(path, bytes, why)) return false;
  // The index's offsets and sizes point into `bytes`, which must stay alive while both images are
  // decoded.
  return read_mpo_eyes(bytes, read_mpo_index(bytes.data(), bytes.size()), left, right, why);
}

// A JPEG whose index lists at least two images.
bool is_stereo_mpo(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  // The JPEG start is checked first, so other files are never read whole. A JPEG whose index lists
  // fewer than two images is not stereo.
  return starts_as_jpeg(path) && read_whole_file(path, bytes, why) &&
         read_mpo_index(bytes.data(), bytes.size()).images.size() >= 2;
}

bool read_one_file(const std::string& path, StereoLayout layout, ColourImage& left, ColourImage& right,
                   std::string& error) {
  std::string why;
  // Under auto, a multi-picture file is taken as mpo before anything else. The format readers are
  // fetched only while the layout is still auto.
  if (layout == StereoLayout::kAuto && is_stereo_mpo(path)) layout = StereoLayout::kMpo;
  const FormatReaders* readers = layout == StereoLayout::kAuto ? format_readers(why) : nullptr;
  // With any explicit layout other than mpo, readers is null, and the frame path below is taken.
  if (layout == StereoLayout::kMpo || (readers && readers->holds_stereo_views(path))) {
    const bool read = layout == StereoLayout::kMpo ? read_mpo_file(path, left, right, why)
                                                   : readers->read_stereo_views(path, left, right, why);
    if (!read) {
      error = "cannot read image '" + path + "': " + why;
      return false;
    }
    if (left.width == right.width && left.height == right.height) return true;
    error = "cannot split '" + path + "' into two eyes: the left eye is " + size_text(left) +
            " pixels, the right eye " + size_text(right);
    return false;
  }
  ColourImage frame;
  if (!read_image(path, frame, error)) return false;
  if (layout == StereoLayout::kAuto) {
    // layout_from_frame_size returns kAuto when no layout fits the frame's size, and that case is
    // refused.
    layout = layout_from_frame_size(frame.width, frame.height);
    if (layout == StereoLayout::kAuto) {
      error = "cannot tell the stereo layout of '" + path + "' (" + size_text(frame) +
              " pixels, not an MPO or multi-view file); give --layout sbs, sbs-half, ou, ou-half or mpo";
      return false;
    }
  }
  EyePair eyes = split_stereo_frame(frame, layout);
  if (!eyes.error.empty()) {
    error = "cannot split '" + path + "' into two eyes: " + eyes.error;
    return false;
  }
  left = std::move(eyes.first);
  right = std::move(eyes.second);
  return true;
}

}  // namespace

bool read_eye_images(const std::string& first_path, const std::string& second_path, StereoLayout layout,
                     bool swap, ColourImage& left, ColourImage& right, std::string& error) {
  // One-file layouts read both eyes from first_path and ignore second_path.
  if (layout != StereoLayout::kTwoFiles) {
    if (!read_one_file(first_path, layout, left, right, error)) return false;
  } else if (!read_image(first_path, left, error) || !read_image(second_path, right, error)) {
    return false;
  } else if (left.width != right.width || left.height != right.height) {
    error = "the images are not the same size: '" + first_path + "' is " + size_text(left) + " pixels, '" +
            second_path + "' is " + size_text(right);
    return false;
  }
  // The swap comes after every size check, so it never changes their outcome.
  if (swap) std::swap(left, right);
  return true;
}

}  // namespace quorva
