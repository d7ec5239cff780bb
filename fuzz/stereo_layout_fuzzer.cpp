// Fuzzes the cutting of a frame into two eyes: the input chooses the layout (any of them, also those that
// are not frame layouts), the frame's size (0 to 128 pixels each way) and a colour channel. Every pixel of
// the frame carries its own column and row in red and green, so each eye pixel tells where it came from.
// The cut must refuse exactly the frames that do not split and non-frame layouts, and otherwise give eyes
// whose sizes and pixels follow from the frame and the layout.
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "inputs/stereo_layout.h"

namespace {

using quorva::StereoLayout;

constexpr StereoLayout kLayouts[] = {
    StereoLayout::kTwoFiles,  StereoLayout::kSideBySide,    StereoLayout::kSideBySideHalf,
    StereoLayout::kOverUnder, StereoLayout::kOverUnderHalf, StereoLayout::kMpo,
    StereoLayout::kAuto};

struct Expected {
  bool splits = false;
  std::int32_t eye_width = 0;
  std::int32_t eye_height = 0;
  int stretch_x = 1;          // eye pixels per stored pixel across
  int stretch_y = 1;          // and down
  std::int32_t second_x = 0;  // where the second eye's stored pixels start in the frame
  std::int32_t second_y = 0;
};

// What each layout means, written from its description rather than from the code that cuts.
Expected expected(StereoLayout layout, std::int32_t w, std::int32_t h) {
  switch (layout) {
    case StereoLayout::kSideBySide:
      return {w > 0 && w % 2 == 0, w / 2, h, 1, 1, w / 2, 0};
    case StereoLayout::kSideBySideHalf:
      return {w > 0 && w % 2 == 0, w, h, 2, 1, w / 2, 0};
    case StereoLayout::kOverUnder:
      return {h > 0 && h % 2 == 0, w, h / 2, 1, 1, 0, h / 2};
    case StereoLayout::kOverUnderHalf:
      return {h > 0 && h % 2 == 0, w, h, 1, 2, 0, h / 2};
    default:
      return {};
  }
}

void check_eye(const quorva::ColourImage& frame, const quorva::ColourImage& eye, const Expected& e,
               std::int32_t start_x, std::int32_t start_y) {
  if (eye.width != e.eye_width || eye.height != e.eye_height) std::abort();
  if (eye.rgb.size() != 3 * static_cast<std::size_t>(eye.width) * static_cast<std::size_t>(eye.height))
    std::abort();
  for (std::int32_t y = 0; y < eye.height; ++y) {
    for (std::int32_t x = 0; x < eye.width; ++x) {
      const float* p = eye.at(x, y);
      const std::int32_t from_x = start_x + x / e.stretch_x;
      const std::int32_t from_y = start_y + y / e.stretch_y;
      if (p[0] != static_cast<float>(from_x) || p[1] != static_cast<float>(from_y)) std::abort();
      if (p[2] != frame.at(from_x, from_y)[2]) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const StereoLayout layout = kLayouts[data[0] % std::size(kLayouts)];
  const std::int32_t width = (data[1] | data[2] << 8) % 129;
  const std::int32_t height = (data[3] | data[4] << 8) % 129;
  const std::uint8_t* blue = data + 5;
  const std::size_t blues = size - 5;

  quorva::ColourImage frame;
  if (!frame.Allocate(width, height)) std::abort();
  std::size_t next = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      float* p = frame.at(x, y);
      p[0] = static_cast<float>(x);
      p[1] = static_cast<float>(y);
      p[2] = blues == 0 ? 0.0f : static_cast<float>(blue[next++ % blues]);
    }
  }

  const quorva::EyePair eyes = quorva::split_stereo_frame(frame, layout);
  const Expected e = expected(layout, width, height);
  if (!e.splits) {
    if (eyes.error.empty() || !eyes.first.rgb.empty() || !eyes.second.rgb.empty()) std::abort();
    return 0;
  }
  if (!eyes.error.empty()) std::abort();
  check_eye(frame, eyes.first, e, 0, 0);
  check_eye(frame, eyes.second, e, e.second_x, e.second_y);
  return 0;
}
