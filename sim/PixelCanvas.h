// A canvas whose pixels lie in memory, and the filling of boxes in them. The
// world paints its many cell squares straight into such a canvas's pixels, without
// a canvas call for each; the canvas's own Rectangle fills boxes the same way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Canvas.h"

namespace trevolin {

// A colour as a pixel: 0xFFRRGGBB.
constexpr std::uint32_t PackColor(TColor color) {
  return 0xFF000000u | (std::uint32_t{color.R} << 16) | (std::uint32_t{color.G} << 8) |
         std::uint32_t{color.B};
}

constexpr TColor UnpackColor(std::uint32_t pixel) {
  return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
          static_cast<std::uint8_t>(pixel)};
}

// Width x Height pixels, row by row.
struct TPixels {
  std::uint32_t* Bits = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  std::uint32_t* Row(std::int32_t y) const {
    return Bits + static_cast<std::ptrdiff_t>(y) * Width;
  }
};

class TPixelCanvas : public TCanvas {
 public:
  // The canvas's pixels; valid as long as the canvas lives.
  virtual TPixels Pixels() = 0;
};

// Paints count pixels from first with pixel, four at a time where it can, which
// the compiler turns into one vector store.
inline void FillPixels(std::uint32_t* first, std::int32_t count, std::uint32_t pixel) {
  const std::uint32_t four[4] = {pixel, pixel, pixel, pixel};
  std::int32_t i = 0;
  for (; i + 4 <= count; i += 4) std::memcpy(first + i, four, sizeof four);
  for (; i < count; ++i) first[i] = pixel;
}

// Paints x1 <= x < x2, y1 <= y < y2 in one colour, cut off at the edges: a
// Rectangle whose pen and brush agree.
inline void FillBox(const TPixels& pixels, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                    std::int32_t y2, std::uint32_t pixel) {
  const std::int32_t left = std::max(x1, 0);
  const std::int32_t top = std::max(y1, 0);
  const std::int32_t right = std::min(x2, pixels.Width);
  const std::int32_t bottom = std::min(y2, pixels.Height);
  if (left >= right || top >= bottom) return;
  for (std::int32_t y = top; y < bottom; ++y) FillPixels(pixels.Row(y) + left, right - left, pixel);
}

}  // namespace trevolin
