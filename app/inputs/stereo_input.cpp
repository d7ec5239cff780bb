/*
 * Turns the inputs into a left and a right eye image. read_eye_images either reads two files,
 * checking the second against the first's size before it is decoded, or passes one file to
 * read_one_file. That function uses an MPO index, a multi-view reader or a frame cut by layout.
 * Each route gives the readers a SizeCheck that calls the caller's EyeSizeCheck with the eye's
 * size and the bytes decoding will hold, so a pair is refused from its headers. A refusal becomes
 * the error unchanged, and swapping the eyes happens last.
 */
#include "inputs/stereo_input.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "inputs/image_input.h"
#include "inputs/mpo_index.h"
#include "oiio/format_readers.h"

namespace quorva {
namespace {

// No camera writes a multi-picture file near this size; larger files are not taken into memory.
constexpr std::streamoff kMaxMpoBytes = std::streamoff{1} << 30;

bool starts_as_jpeg(const std::string& path) {
  // A two-byte look at the start, so in auto detection a file that is not JPEG is never read
  // whole.
  std::ifstream file(path, std::ios::binary);
  char start[2] = {};
  return file.read(start, 2) && static_cast<unsigned char>(start[0]) == 0xFF &&
         static_cast<unsigned char>(start[1]) == 0xD8;
}

bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
  // Opened at the end so tellg gives the size, which is bounded before the buffer is sized; the
  // read then starts from the beginning.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    why = std::strerror(errno);
    return false;
  }
  const std::streamoff size = file.tellg();
  // A negative tellg means the size could not be had.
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

// Decoding holds one image's floats beside the eyes.
std::uint64_t decoded_bytes(std::int64_t width, std::int64_t height) {
  return kColourPixelBytes * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

std::string unknown_layout_reason(const std::string& name, std::int64_t width, std::int64_t height) {
  return "cannot tell the stereo layout of '" + name + "' (" + std::to_string(width) + " x " +
         std::to_string(height) +
         " pixels, not an MPO or multi-view file); give --layout sbs, sbs-half, ou, "
         "ou-half or mpo";
}

// For a file whose two images are the eyes: the first image's size admits the pair, and the second must be
// of that size. `held` is what reading holds beyond the two eyes.
SizeCheck both_images_check(const EyeSizeCheck& eye_check, std::uint64_t held) {
  // Shared so every copy of the returned function records and compares against one first size; -1
  // marks that no image has been seen yet.
  auto first = std::make_shared<std::pair<std::int64_t, std::int64_t>>(-1, -1);
  return [=](std::int64_t width, std::int64_t height) -> std::string {
    if (first->first < 0) {
      *first = {width, height};
      // Only the first image goes to eye_check, with one decoded image added to what is held;
      // later images need only match it, so 1920 × 1080 followed by 1920 × 1088 is refused.
      return refusal_of(eye_check, width, height, held + decoded_bytes(width, height));
    }
    if (width == first->first && height == first->second) return "";
    return "its two images are not the same size: the first is " + std::to_string(first->first) + " x " +
           std::to_string(first->second) + " pixels, the second " + std::to_string(width) + " x " +
           std::to_string(height);
  };
}

// The first two images of a multi-picture file, decoded from memory.
bool read_mpo_eyes(const std::vector<std::uint8_t>& bytes, const MpoIndex& index, ColourImage& left,
                   ColourImage& right, std::string& why, const SizeCheck& check) {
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
  // Only the first two listed images are decoded; read_mpo_index has already bounded each one
  // inside `bytes`.
  for (int i = 0; i < 2; ++i) {
    const MpoImage& image = index.images[i];
    const FormatReaders* readers = format_readers(why);
    if (!readers || !readers->read_image_in_memory(bytes.data() + image.offset, image.size, "jpg", *eyes[i],
                                                   why, check)) {
      // The prefix says which of the two images failed.
      why.insert(0, names[i]);
      return false;
    }
  }
  return true;
}

// A JPEG whose index lists at least two images.
bool is_stereo_mpo(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  // The file is read whole here only to count its images; a file that cannot be read is simply not
  // taken as MPO.
  return starts_as_jpeg(path) && read_whole_file(path, bytes, why) &&
         read_mpo_index(bytes.data(), bytes.size()).images.size() >= 2;
}

bool read_one_file(const std::string& path, StereoLayout layout, ColourImage& left, ColourImage& right,
                   std::string& error, const EyeSizeCheck& eye_check) {
  std::string why;
  // A refusal of a check stands as it is: it is about the pair, not about the file.
  std::string refusal;
  // Each wrapped check stores its latest answer, so `refusal` is non-empty only when the last size
  // asked about was refused, and that answer replaces the file's error.
  const auto keeping = [&refusal](const SizeCheck& check) -> SizeCheck {
    return
        [&refusal, check](std::int64_t width, std::int64_t height) { return refusal = check(width, height); };
  };
  // An explicit layout skips detection; readers are fetched only for auto, so a layout such as sbs
  // never asks about stereo views.
  if (layout == StereoLayout::kAuto && is_stereo_mpo(path)) layout = StereoLayout::kMpo;
  const FormatReaders* readers = layout == StereoLayout::kAuto ? format_readers(why) : nullptr;
  if (layout == StereoLayout::kMpo || (readers && readers->holds_stereo_views(path))) {
    std::vector<std::uint8_t> bytes;  // an MPO file is held whole while its images are decoded
    // For MPO the whole file's bytes stay held beside the eyes, so their count goes into the
    // check; the multi-view route adds nothing held.
    const bool read =
        layout == StereoLayout::kMpo
            ? read_whole_file(path, bytes, why) &&
                  read_mpo_eyes(bytes, read_mpo_index(bytes.data(), bytes.size()), left, right, why,
                                keeping(both_images_check(eye_check, bytes.size())))
            : readers->read_stereo_views(path, left, right, why, keeping(both_images_check(eye_check, 0)));
    if (!read) {
      error = refusal.empty() ? "cannot read image '" + path + "': " + why : refusal;
      return false;
    }
    // The decoded eyes are compared again once both are read.
    if (left.width == right.width && left.height == right.height) return true;
    error = "cannot split '" + path + "' into two eyes: the left eye is " + size_text(left) +
            " pixels, the right eye " + size_text(right);
    return false;
  }
  // The frame is held while the eyes are cut from it.
  const SizeCheck frame_check = [&](std::int64_t width, std::int64_t height) -> std::string {
    StereoLayout frame_layout = layout;
    if (frame_layout == StereoLayout::kAuto) {
      frame_layout =
          layout_from_frame_size(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
      if (frame_layout == StereoLayout::kAuto) return unknown_layout_reason(path, width, height);
    }
    std::int64_t eye_width = width;
    std::int64_t eye_height = height;
    eye_size_in_frame(frame_layout, eye_width, eye_height);
    return refusal_of(eye_check, eye_width, eye_height, decoded_bytes(width, height));
  };
  ColourImage frame;
  // split_eye_frame repeats the auto guess on the decoded frame.
  return read_image(path, frame, error, frame_check) &&
         split_eye_frame(path, frame, layout, left, right, error);
}

std::string different_sizes(const std::string& first_path, const std::string& second_path,
                            std::int64_t first_width, std::int64_t first_height, std::int64_t second_width,
                            std::int64_t second_height) {
  return "the images are not the same size: '" + first_path + "' is " + std::to_string(first_width) + " x " +
         std::to_string(first_height) + " pixels, '" + second_path + "' is " + std::to_string(second_width) +
         " x " + std::to_string(second_height);
}

}  // namespace

bool split_eye_frame(const std::string& name, const ColourImage& frame, StereoLayout layout,
                     ColourImage& left, ColourImage& right, std::string& error) {
  if (layout == StereoLayout::kAuto) {
    layout = layout_from_frame_size(frame.width, frame.height);
    if (layout == StereoLayout::kAuto) {
      error = unknown_layout_reason(name, frame.width, frame.height);
      return false;
    }
  }
  EyePair eyes = split_stereo_frame(frame, layout);
  if (!eyes.error.empty()) {
    error = "cannot split '" + name + "' into two eyes: " + eyes.error;
    return false;
  }
  // left and right are assigned only after a successful split, so on failure they keep what they
  // held.
  left = std::move(eyes.first);
  right = std::move(eyes.second);
  return true;
}

bool same_size_eyes(const std::string& first_path, const std::string& second_path, const ColourImage& left,
                    const ColourImage& right, std::string& error) {
  if (left.width == right.width && left.height == right.height) return true;
  error = different_sizes(first_path, second_path, left.width, left.height, right.width, right.height);
  return false;
}

bool read_eye_images(const std::string& first_path, const std::string& second_path, StereoLayout layout,
                     bool swap, ColourImage& left, ColourImage& right, std::string& error,
                     const EyeSizeCheck& eye_check) {
  if (layout != StereoLayout::kTwoFiles) {
    if (!read_one_file(first_path, layout, left, right, error, eye_check)) return false;
  } else {
    // The first eye's check counts one decoded image as held.
    const SizeCheck first_check = [&](std::int64_t width, std::int64_t height) {
      return refusal_of(eye_check, width, height, decoded_bytes(width, height));
    };
    // The second eye must be of the first one's size before it is decoded.
    const SizeCheck second_check = [&](std::int64_t width, std::int64_t height) -> std::string {
      // `left` is already read here: the || reads the first file first and stops if it fails, so
      // the second file is compared with the first one's size.
      if (width == left.width && height == left.height) return "";
      return different_sizes(first_path, second_path, left.width, left.height, width, height);
    };
    if (!read_image(first_path, left, error, first_check) ||
        !read_image(second_path, right, error, second_check))
      return false;
  }
  // Swapped only after reading, so size messages name the files in the order they were given.
  if (swap) std::swap(left, right);
  return true;
}

}  // namespace quorva
