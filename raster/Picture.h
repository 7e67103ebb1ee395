// A picture in plain C++, without Qt, so that pictures can be drawn where there
// is no Qt, as in the browser: its points, sizes and boxes, and its pixels.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace trevolin {

// A pixel as 0xAARRGGBB.
using TRgb = std::uint32_t;

// The opaque colour of the channels 0..255 red, green and blue.
constexpr TRgb Rgb(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return 0xFF000000u | (static_cast<TRgb>(red & 0xFF) << 16) |
         (static_cast<TRgb>(green & 0xFF) << 8) | static_cast<TRgb>(blue & 0xFF);
}

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

struct TSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool operator==(const TSize&) const = default;
};

// A box of pixels: its top left pixel, then its width and height.
struct TBox {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  std::int32_t Right() const { return X + Width - 1; }
  std::int32_t Bottom() const { return Y + Height - 1; }
  TPoint TopLeft() const { return {X, Y}; }
  TSize Size() const { return {Width, Height}; }
  // The middle pixel, the upper left one of the middle four for an even size.
  TPoint Centre() const {
    return {static_cast<std::int32_t>((std::int64_t{X} + Right()) / 2),
            static_cast<std::int32_t>((std::int64_t{Y} + Bottom()) / 2)};
  }
};

// Pixels row by row from the top, each row from the left: the layout of
// QImage::Format_RGB32, so that a Qt image is one copy away.
struct TRgbPicture {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<TRgb> Pixels;

  TRgbPicture() = default;
  TRgbPicture(TSize size, TRgb paper)
      : Width(size.Width), Height(size.Height),
        Pixels(static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(size.Height),
               paper) {}

  TSize Size() const { return {Width, Height}; }
  TRgb* Row(std::int32_t y) { return Pixels.data() + RowStart(y); }
  const TRgb* Row(std::int32_t y) const { return Pixels.data() + RowStart(y); }
  TRgb Pixel(std::int32_t x, std::int32_t y) const { return Row(y)[x]; }
  // Paints the part of box inside the picture.
  void Fill(const TBox& box, TRgb colour) {
    const std::int32_t left = std::max(box.X, 0);
    const std::int32_t right = std::min(box.Right(), Width - 1);
    if (left > right) return;
    for (std::int32_t y = std::max(box.Y, 0); y <= std::min(box.Bottom(), Height - 1); ++y) {
      std::fill(Row(y) + left, Row(y) + right + 1, colour);
    }
  }

 private:
  std::size_t RowStart(std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(Width);
  }
};

}  // namespace trevolin
