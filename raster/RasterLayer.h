// A display layer: an in-memory raster of 32-bit pixels (0xFFRRGGBB, the layout of
// QImage::Format_RGB32) with the canvas operations the world paints with. It has
// no display of its own: the window shows it, the batch tool saves it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Canvas.h"
#include "Picture.h"
#include "PixelCanvas.h"

namespace trevolin {

class TRasterLayer : public TPixelCanvas {
 public:
  // A new raster, white everywhere.
  TRasterLayer(std::int32_t width, std::int32_t height);

  // The program paints with widths 0 and 1 only, and both give one-pixel lines.
  void SetPenWidth(int /*width*/) override {}
  void SetPenColor(TColor color) override;
  void SetBrushColor(TColor color) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  TPixels Pixels() override;

  std::int32_t Width() const { return FWidth; }
  std::int32_t Height() const { return FHeight; }
  TColor Pixel(std::int32_t x, std::int32_t y) const;
  // The pixels row by row, Width() per row.
  const std::uint32_t* Bits() const { return Raster.data(); }

 private:
  // The pixels of row y, which must lie on the raster.
  std::uint32_t* Row(int y);
  void Plot(int x, int y, TColor color);

  std::int32_t FWidth;
  std::int32_t FHeight;
  std::vector<std::uint32_t> Raster;
  TColor PenColor{0, 0, 0};
  TColor BrushColor{255, 255, 255};
  int CurrentX = 0;
  int CurrentY = 0;
};

// The picture the window shows: the agent layer over the cell layer, its white
// pixels showing the cells beneath. Both layers have the same size; composed
// holds Width() x Height() pixels afterwards.
void ComposeLayers(const TRasterLayer& cells, const TRasterLayer& agents,
                   std::vector<std::uint32_t>& composed);
// The same into picture, which takes the layers' size.
void ComposeLayers(const TRasterLayer& cells, const TRasterLayer& agents, TRgbPicture& picture);

// The raster behind one of a world's layers: every host that pictures a world
// gives it raster layers.
const TRasterLayer& RasterOf(const std::unique_ptr<TCanvas>& layer);

}  // namespace trevolin
