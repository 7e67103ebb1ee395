// One grid cell: its chemical value, grey level, visit mark and pixel centre. A
// TCell stands alone; the grid keeps its cells' fields in arrays of their own
// (CellGrid.h) and shows each cell through the same level and paint routines.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "Arithmetic.h"

namespace trevolin {

class TCanvas;

class TCell {
 public:
  TCell(std::int32_t positionX, std::int32_t positionY, std::int32_t size);
  // An empty grid slot, until CreateCells puts its cell there.
  TCell() : TCell(0, 0, 0) {}

  double Value = 0.0;         // chemical value
  std::int32_t Distance = 0;  // rounded pixel distance to the agent last deposited for
  std::int32_t Level = 0;     // grey level 0..255 of the painted square
  Extended MaxValue = 0.0;   // the step's field maximum, copied in for UpdateLevel
  Extended MinValue = 0.0;   // the step's field minimum, copied in for UpdateLevel
  std::uint8_t Visited = 0;   // 1 once an agent has stood here

  std::int32_t PositionX() const { return FPositionX; }
  std::int32_t PositionY() const { return FPositionY; }
  std::int32_t Size() const { return FSize; }  // half the edge of the painted square
  void SetPositionX(std::int32_t value) { FPositionX = value; }
  void SetPositionY(std::int32_t value) { FPositionY = value; }
  void SetSize(std::int32_t value) { FSize = value; }

  // Sets Level from Value's place between MinValue and MaxValue and shifts Value
  // down by MinValue.
  void UpdateLevel();
  // UpdateLevel in a pass whose cells all have the same extremes, and so the same
  // scale 255 / (MaxValue - MinValue): the first cell works it out into
  // sharedScale, raising any error of it there, and the others take it from there.
  void UpdateLevel(std::optional<double>& sharedScale);
  // UpdateLevel, then Paint.
  void Draw(TCanvas& canvas);
  // Draw with the UpdateLevel of a pass that shares its scale.
  void Draw(TCanvas& canvas, std::optional<double>& sharedScale);
  // Paints the cell's square as it stands: grey by Level, lime once visited.
  void Paint(TCanvas& canvas) const;

  // The box of the square, as Rectangle takes it: x1, y1, x2, y2.
  struct TBox {
    std::int32_t X1, Y1, X2, Y2;
  };
  TBox Square() const;

 private:
  std::int32_t FPositionX;
  std::int32_t FPositionY;
  std::int32_t FSize;
};

// UpdateLevel of a cell holding value, level and the extremes max and min.
void UpdateLevelOf(double& value, std::int32_t& level, Extended max, Extended min,
                   std::optional<double>& sharedScale);
// The square of a cell centred on (positionX, positionY), size its half edge. A
// cell one pixel wide has an empty square; it shows as the pixel at its centre.
inline TCell::TBox SquareOf(std::int32_t positionX, std::int32_t positionY, std::int32_t size) {
  const std::int32_t extent = size > 1 ? size : 1;
  return {positionX - size, positionY - size, positionX + extent, positionY + extent};
}
// Paints a cell's square as it stands, grey by level, lime once visited, with the
// pen width already set.
void PaintSquare(TCanvas& canvas, std::int32_t level, std::uint8_t visited, const TCell::TBox& box);
// The grey of each level and the lime of a visited cell, as pixels.
extern const std::array<std::uint32_t, 256> kGreyPixels;
extern const std::uint32_t kLimePixel;
// The colour of a cell's square as a pixel: the one PaintSquare would paint.
inline std::uint32_t SquarePixel(std::int32_t level, std::uint8_t visited) {
  return visited == 1 ? kLimePixel : kGreyPixels[static_cast<std::uint8_t>(level)];
}

// Whether the UpdateLevel of some cells holding values might fail when they all
// have the extremes whose minimum is min and share scale; erring towards yes. No
// in a step's Render, where every value lies between its extremes.
bool LevelsMightFail(std::span<const double> values, Extended min, double scale);
// The same for any values from lowest to highest.
bool LevelsMightFail(Extended lowest, Extended highest, Extended min, double scale);

}  // namespace trevolin
