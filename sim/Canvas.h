// What the world paints with: a raster canvas with a solid pen and brush.
// The window's layers implement it; tests record or rasterise the calls.
#pragma once

#include <cstdint>

namespace trevolin {

struct TColor {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const TColor&, const TColor&) = default;
};

inline constexpr TColor clLime{0, 255, 0};
inline constexpr TColor clGray{128, 128, 128};
inline constexpr TColor clRed{255, 0, 0};
inline constexpr TColor clGreen{0, 128, 0};
inline constexpr TColor clWhite{255, 255, 255};

class TCanvas {
 public:
  virtual ~TCanvas() = default;
  // Width of lines and outlines; 0 and 1 both give one pixel.
  virtual void SetPenWidth(int width) = 0;
  virtual void SetPenColor(TColor color) = 0;
  virtual void SetBrushColor(TColor color) = 0;
  // Paints x1 <= x < x2, y1 <= y < y2: the outer ring in the pen colour, the rest
  // in the brush colour; nothing when the box is empty.
  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  // The ellipse inscribed in the same box as Rectangle.
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // A line from the current position towards (x, y), leaving out (x, y) itself.
  virtual void LineTo(int x, int y) = 0;
};

}  // namespace trevolin
