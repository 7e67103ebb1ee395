#include "CellGrid.h"

#include <algorithm>

#include "Canvas.h"
#include "PixelCanvas.h"

namespace trevolin {

void TFilledColumn::Resize(std::size_t count) {
  Entries.assign(count, 0.0L);
  Covered = 0;
}

void TFilledColumn::Set(std::size_t index, Extended value) {
  Settle();
  Entries[index] = value;
}

void TFilledColumn::Fill(Extended value, std::size_t count) {
  // A shorter filling leaves the tail of the one before in place.
  if (count < Covered) Settle();
  Filling = value;
  Covered = count;
}

void TFilledColumn::Settle() {
  std::fill_n(Entries.begin(), Covered, Filling);
  Covered = 0;
}

TCellRef::TCellRef(TCellGrid& grid, std::size_t index)
    : Value(grid.Values()[index]),
      Distance(grid.Distances()[index]),
      Level(grid.Levels()[index]),
      MaxValue(grid.MaxValues(), index),
      MinValue(grid.MinValues(), index),
      Visited(grid.Visited()[index]),
      Grid(grid),
      Index(index) {}

std::int32_t TCellRef::PositionX() const { return Grid.PositionX(Grid.ColumnOf(Index)); }
std::int32_t TCellRef::PositionY() const { return Grid.PositionY(Grid.RowOf(Index)); }
std::int32_t TCellRef::Size() const { return Grid.HalfEdge(); }

void TCellRef::UpdateLevel() {
  std::optional<double> scale;
  UpdateLevel(scale);
}

void TCellRef::UpdateLevel(std::optional<double>& sharedScale) {
  UpdateLevelOf(Value, Level, MaxValue, MinValue, sharedScale);
}

void TCellRef::Draw(TCanvas& canvas) {
  std::optional<double> scale;
  Draw(canvas, scale);
}

void TCellRef::Draw(TCanvas& canvas, std::optional<double>& sharedScale) {
  canvas.SetPenWidth(0);
  UpdateLevel(sharedScale);
  PaintSquare(canvas, Level, Visited, Square());
}

void TCellRef::Paint(TCanvas& canvas) const {
  canvas.SetPenWidth(0);
  PaintSquare(canvas, Level, Visited, Square());
}

TCellRef::operator TCell() const { return Grid.Cell(Index); }

void TCellGrid::Resize(std::int32_t cols, std::int32_t rows) {
  FCols = cols;
  FRows = rows;
  CellSize = 0;
  HalfCell = 0;
  const std::size_t count = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
  ValueEntries.assign(count + kLanePadding, 0.0);
  DistanceEntries.assign(count, 0);
  LevelEntries.assign(count, 0);
  MaxEntries.Resize(count);
  MinEntries.Resize(count);
  Visits.assign(count, 0);
}

void TCellGrid::SetGeometry(std::int32_t cellSize, std::int32_t halfCell) {
  CellSize = cellSize;
  HalfCell = halfCell;
}

TCell TCellGrid::Cell(std::size_t index) const {
  TCell cell(PositionX(ColumnOf(index)), PositionY(RowOf(index)), HalfCell);
  cell.Value = ValueEntries[index];
  cell.Distance = DistanceEntries[index];
  cell.Level = LevelEntries[index];
  cell.MaxValue = MaxEntries.At(index);
  cell.MinValue = MinEntries.At(index);
  cell.Visited = Visits[index];
  return cell;
}

void PaintCells(const TCellGrid& cells, std::size_t first, std::size_t end, TCanvas& canvas) {
  if (first >= end) return;
  auto* pixelCanvas = dynamic_cast<TPixelCanvas*>(&canvas);
  if (pixelCanvas == nullptr) {
    for (std::size_t i = first; i < end; ++i) cells.Cell(i).Paint(canvas);
    return;
  }
  const TPixels pixels = pixelCanvas->Pixels();
  const std::int32_t size = cells.HalfEdge();
  std::int32_t x = cells.ColumnOf(first);
  std::int32_t y = cells.RowOf(first);
  for (std::size_t i = first; i < end; ++i) {
    const TCell::TBox box = SquareOf(cells.PositionX(x), cells.PositionY(y), size);
    FillBox(pixels, box.X1, box.Y1, box.X2, box.Y2,
            SquarePixel(cells.Levels()[i], cells.Visited()[i]));
    if (++x == cells.Cols()) {
      x = 0;
      ++y;
    }
  }
}

}  // namespace trevolin
