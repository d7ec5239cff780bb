/*
 * Names the frame layouts for the command line and cuts one frame that holds both eyes into two
 * images. parse_stereo_layout and stereo_layout_name share one table. layout_from_frame_size picks
 * the layout kAuto takes from a frame's size. eye_size_in_frame gives the eye size that
 * split_stereo_frame will produce, so a size can be checked before any pixel is read.
 * split_stereo_frame checks the layout and the split axis, then cuts each eye with cut_eye,
 * repeating pixels along the squeezed axis for half layouts.
 */
#include "inputs/stereo_layout.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quorva {
namespace {

// kTwoFiles has no entry, so parsing never yields it and stereo_layout_name falls through to its
// fallback text for it.
constexpr std::array<std::pair<StereoLayout, const char*>, 6> kNames{{
    {StereoLayout::kSideBySide, "sbs"},
    {StereoLayout::kSideBySideHalf, "sbs-half"},
    {StereoLayout::kOverUnder, "ou"},
    {StereoLayout::kOverUnderHalf, "ou-half"},
    {StereoLayout::kMpo, "mpo"},
    {StereoLayout::kAuto, "auto"},
}};

EyePair refusal(std::string error) {
  EyePair pair;
  pair.error = std::move(error);
  return pair;
}

// Copies the eye whose top-left pixel is at (left, top) in the frame; each stored pixel fills `repeat_x` ×
// `repeat_y` pixels of the eye.
bool cut_eye(const ColourImage& frame, std::int32_t left, std::int32_t top, std::int32_t stored_width,
             std::int32_t stored_height, int repeat_x, int repeat_y, ColourImage& eye) {
  // The eye is the stored size times the repeats; a failed allocation returns false, and the
  // caller then refuses the frame for lack of memory.
  if (!eye.Allocate(stored_width * repeat_x, stored_height * repeat_y)) return false;
  for (std::int32_t y = 0; y < eye.height; ++y) {
    for (std::int32_t x = 0; x < eye.width; ++x) {
      // Integer division maps each eye pixel back to its stored pixel: with repeat_x 2, eye
      // columns 4 and 5 both read stored column 2, offset by `left`. Three values are copied per
      // pixel.
      std::copy_n(frame.at(left + x / repeat_x, top + y / repeat_y), 3, eye.at(x, y));
    }
  }
  return true;
}

}  // namespace

bool parse_stereo_layout(const std::string& name, StereoLayout& layout) {
  for (const auto& [value, text] : kNames) {
    if (name == text) {
      layout = value;
      return true;
    }
  }
  return false;
}

const char* stereo_layout_name(StereoLayout layout) {
  for (const auto& [value, text] : kNames) {
    if (value == layout) return text;
  }
  return "two files";
}

StereoLayout layout_from_frame_size(std::int32_t width, std::int32_t height) {
  // A 32:9 ratio is tested by cross-multiplying in 64 bits, so width × 9 cannot overflow: 3840 ×
  // 1080 gives 34560 on both sides. height > 0 keeps a 0 × 0 frame, which also balances, out of
  // the side-by-side case.
  return std::int64_t{width} * 9 == std::int64_t{height} * 32 && height > 0 ? StereoLayout::kSideBySide
                                                                            : StereoLayout::kAuto;
}

void eye_size_in_frame(StereoLayout layout, std::int64_t& width, std::int64_t& height) {
  const bool side_by_side = layout == StereoLayout::kSideBySide || layout == StereoLayout::kSideBySideHalf;
  const bool half = layout == StereoLayout::kSideBySideHalf || layout == StereoLayout::kOverUnderHalf;
  std::int64_t& across = side_by_side ? width : height;
  // Only the split axis changes. It is halved, then doubled back for half layouts, so sbs-half
  // 3840 × 1080 stays 3840 × 1080 while sbs gives 1920 × 1080. Any layout that is not side by side
  // is treated as over-under.
  across = across / 2 * (half ? 2 : 1);
}

EyePair split_stereo_frame(const ColourImage& frame, StereoLayout layout) {
  const bool side_by_side = layout == StereoLayout::kSideBySide || layout == StereoLayout::kSideBySideHalf;
  const bool half = layout == StereoLayout::kSideBySideHalf || layout == StereoLayout::kOverUnderHalf;
  if (!side_by_side && layout != StereoLayout::kOverUnder && layout != StereoLayout::kOverUnderHalf) {
    return refusal(std::string("the layout ") + stereo_layout_name(layout) + " is not a frame layout");
  }
  const std::int32_t across = side_by_side ? frame.width : frame.height;
  // Zero is refused as well, since it would split into two eyes with no pixels.
  if (across % 2 != 0 || across == 0) {
    return refusal(std::string(side_by_side ? "its width of " : "its height of ") + pixels_text(across) +
                   " does not split evenly into two eyes " + (side_by_side ? "side by side" : "over-under"));
  }
  const std::int32_t eye_width = side_by_side ? frame.width / 2 : frame.width;
  const std::int32_t eye_height = side_by_side ? frame.height : frame.height / 2;
  const int repeat_x = side_by_side && half ? 2 : 1;
  const int repeat_y = !side_by_side && half ? 2 : 1;
  EyePair pair;
  if (!cut_eye(frame, 0, 0, eye_width, eye_height, repeat_x, repeat_y, pair.first) ||
      !cut_eye(frame, side_by_side ? eye_width : 0, side_by_side ? 0 : eye_height, eye_width, eye_height,
               repeat_x, repeat_y, pair.second)) {
    return refusal("not enough memory for the two eyes");
  }
  return pair;
}

}  // namespace quorva
