#include "cell_P.h"

#include <algorithm>

#include "Canvas.h"

namespace trevolin {

TCell::TCell(std::int32_t positionX, std::int32_t positionY, std::int32_t size)
    : FPositionX(positionX), FPositionY(positionY), FSize(size) {}

void TCell::UpdateLevel() {
  const double scale = StoreDouble(Divide(255.0L, MaxValue - MinValue));
  const double t = StoreDouble((Extended{Value} - MinValue) * scale);
  Value = StoreDouble(Extended{Value} - MinValue);
  Level = std::clamp(Ceil(255.0L - t), 0, 255);
}

void TCell::Draw(TCanvas& canvas) {
  canvas.SetPenWidth(0);
  UpdateLevel();
  const auto grey = static_cast<std::uint8_t>(Level);
  canvas.SetPenColor({grey, grey, grey});
  canvas.SetBrushColor({grey, grey, grey});
  if (Visited == 1) {
    canvas.SetBrushColor(clLime);
    canvas.SetPenColor(clLime);
  }
  // A cell one pixel wide has an empty square; it shows as the pixel at its centre.
  const std::int32_t extent = std::max(FSize, 1);
  canvas.Rectangle(FPositionX - FSize, FPositionY - FSize, FPositionX + extent,
                   FPositionY + extent);
}

}  // namespace trevolin
