// The checks see portrait images; a landscape pair is reflected about its diagonal as they take it. Reports
// and maps speak of the user's first image as its file shows it.
#pragma once

namespace quorva {

// A rectangle of pixels: left column, top row, width and height.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The rectangle in the user's image of one in the portrait images.
inline PixelRect in_user_frame(const PixelRect& portrait, bool transposed) {
  if (!transposed) return portrait;
  return {portrait.y, portrait.x, portrait.height, portrait.width};
}

}  // namespace quorva
