#include "RasterLayer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace trevolin {

namespace {

constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;

// Whether pixel (x, y) lies inside the ellipse inscribed in the box
// x1 <= x < x2, y1 <= y < y2, judged at the pixel's centre.
bool InsideEllipse(int x, int y, int x1, int y1, int x2, int y2) {
  const double rx = (x2 - x1) / 2.0;
  const double ry = (y2 - y1) / 2.0;
  const double dx = (x + 0.5 - (x1 + rx)) / rx;
  const double dy = (y + 0.5 - (y1 + ry)) / ry;
  return x >= x1 && x < x2 && y >= y1 && y < y2 && dx * dx + dy * dy <= 1.0;
}

// The pixel the window shows: the agent layer's, or the cell layer's where the
// agent layer is white. Without a branch, so that ComposeFour vectorises.
std::uint32_t ComposedPixel(std::uint32_t above, std::uint32_t below) {
  const std::uint32_t white = 0u - static_cast<std::uint32_t>(above == kWhitePixel);
  return (below & white) | (above & ~white);
}

// Four pixels of the picture, which the compiler composes as one vector: the
// picture is made for every repaint while the timer runs.
void ComposeFour(const std::uint32_t* above, const std::uint32_t* below, std::uint32_t* composed) {
  std::uint32_t aboveFour[4];
  std::uint32_t belowFour[4];
  std::uint32_t composedFour[4];
  std::memcpy(aboveFour, above, sizeof aboveFour);
  std::memcpy(belowFour, below, sizeof belowFour);
  for (int i = 0; i < 4; ++i) composedFour[i] = ComposedPixel(aboveFour[i], belowFour[i]);
  std::memcpy(composed, composedFour, sizeof composedFour);
}

}  // namespace

TRasterLayer::TRasterLayer(std::int32_t width, std::int32_t height)
    : FWidth(std::max(width, 0)),
      FHeight(std::max(height, 0)),
      Raster(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), kWhitePixel) {}

void TRasterLayer::SetPenColor(TColor color) { PenColor = color; }
void TRasterLayer::SetBrushColor(TColor color) { BrushColor = color; }

TColor TRasterLayer::Pixel(std::int32_t x, std::int32_t y) const {
  return UnpackColor(Raster[static_cast<std::size_t>(y) * FWidth + x]);
}

TPixels TRasterLayer::Pixels() { return {Raster.data(), FWidth, FHeight}; }

std::uint32_t* TRasterLayer::Row(int y) { return Pixels().Row(y); }

void TRasterLayer::Plot(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
  Row(y)[x] = PackColor(color);
}

void TRasterLayer::Rectangle(int x1, int y1, int x2, int y2) {
  const int left = std::max(x1, 0);
  const int top = std::max(y1, 0);
  const int right = std::min(x2, FWidth);
  const int bottom = std::min(y2, FHeight);
  if (left >= right || top >= bottom) return;
  const std::uint32_t brush = PackColor(BrushColor);
  const std::uint32_t pen = PackColor(PenColor);
  // The world clears a layer in every step, in one colour: then the inside is all
  // there is to paint.
  FillBox(Pixels(), x1, y1, x2, y2, brush);
  if (pen == brush) return;
  // The ring over it, where it is not cut off.
  if (y1 == top) FillPixels(Row(y1) + left, right - left, pen);
  if (y2 == bottom) FillPixels(Row(y2 - 1) + left, right - left, pen);
  for (int y = top; y < bottom; ++y) {
    if (x1 == left) Row(y)[x1] = pen;
    if (x2 == right) Row(y)[x2 - 1] = pen;
  }
}

void TRasterLayer::Ellipse(int x1, int y1, int x2, int y2) {
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      if (!InsideEllipse(x, y, x1, y1, x2, y2)) continue;
      // A pixel with a 4-neighbour outside the ellipse belongs to the outline.
      const bool outline = !InsideEllipse(x - 1, y, x1, y1, x2, y2) ||
                           !InsideEllipse(x + 1, y, x1, y1, x2, y2) ||
                           !InsideEllipse(x, y - 1, x1, y1, x2, y2) ||
                           !InsideEllipse(x, y + 1, x1, y1, x2, y2);
      Plot(x, y, outline ? PenColor : BrushColor);
    }
  }
}

void TRasterLayer::MoveTo(int x, int y) {
  CurrentX = x;
  CurrentY = y;
}

void TRasterLayer::LineTo(int x, int y) {
  // Bresenham from the current position; the end pixel is left out.
  const int dx = std::abs(x - CurrentX);
  const int dy = -std::abs(y - CurrentY);
  const int sx = CurrentX < x ? 1 : -1;
  const int sy = CurrentY < y ? 1 : -1;
  int error = dx + dy;
  int px = CurrentX;
  int py = CurrentY;
  while (px != x || py != y) {
    Plot(px, py, PenColor);
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      px += sx;
    }
    if (doubled <= dx) {
      error += dx;
      py += sy;
    }
  }
  MoveTo(x, y);
}

void ComposeLayers(const TRasterLayer& cells, const TRasterLayer& agents,
                   std::vector<std::uint32_t>& composed) {
  const std::size_t count = static_cast<std::size_t>(cells.Width()) * cells.Height();
  composed.resize(count);
  const std::uint32_t* below = cells.Bits();
  const std::uint32_t* above = agents.Bits();
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) ComposeFour(above + i, below + i, composed.data() + i);
  for (; i < count; ++i) composed[i] = ComposedPixel(above[i], below[i]);
}

void ComposeLayers(const TRasterLayer& cells, const TRasterLayer& agents, TRgbPicture& picture) {
  ComposeLayers(cells, agents, picture.Pixels);
  picture.Width = cells.Width();
  picture.Height = cells.Height();
}

const TRasterLayer& RasterOf(const std::unique_ptr<TCanvas>& layer) {
  return dynamic_cast<const TRasterLayer&>(*layer);
}

}  // namespace trevolin
