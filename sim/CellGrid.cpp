/*
 * Keeps the cells of a grid as parallel arrays, one per property and indexed row by row, and
 * paints ranges of them. Resize sizes the arrays together and clears the geometry, so SetGeometry
 * has to follow it before positions or squares mean anything. The largest and smallest values sit
 * in columns that can be filled without touching their entries until a single entry is set.
 * Painting writes straight into the pixels of a pixel canvas and goes cell by cell through copies
 * on any other canvas.
 */
#include "CellGrid.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Canvas.h"
#include "PixelCanvas.h"

namespace trevolin {

void TFilledColumn::Resize(std::size_t count) {
  Entries.assign(count, Extended{0.0});
  // A filling still pending must go too, or a later Settle would write it over the new entries,
  // past their end if there are now fewer.
  Covered = 0;
}

void TFilledColumn::Set(std::size_t index, Extended value) {
  // The pending filling is written out first; otherwise it would still cover this entry and later
  // overwrite it.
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

void TCellRef::Draw(TCanvas& canvas) {
  canvas.SetPenWidth(0);
  std::optional<double> scale;
  UpdateLevelOf(Value, Level, MaxValue, MinValue, scale);
  PaintSquare(canvas, Level, Visited, Square());
}

TCellRef::operator TCell() const { return Grid.Cell(Index); }

void TCellGrid::Resize(std::int32_t cols, std::int32_t rows) {
  FCols = cols;
  FRows = rows;
  // Zero until SetGeometry is called again, as the old cell size need not suit the new grid.
  CellSize = 0;
  HalfCell = 0;
  const std::size_t count = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
  ValueEntries.assign(count + kLanePadding, 0.0);
  DistanceEntries.assign(count, 0);
  LevelEntries.assign(count, 0);
  MaxEntries.Resize(count);
  MinEntries.Resize(count);
  Visits.assign(count, 0);
  VisitCountEntries.assign(count, 0);
  LastVisitorEntries.assign(count, kNoVisitor);
  LastVisitStepEntries.assign(count, 0);
}

bool TCellGrid::Whole() const {
  // Tested before the casts, which would turn a negative size into a huge count.
  if (FCols < 0 || FRows < 0) return false;
  const std::size_t count = static_cast<std::size_t>(FCols) * static_cast<std::size_t>(FRows);
  return ValueEntries.size() == count + kLanePadding && DistanceEntries.size() == count &&
         LevelEntries.size() == count && MaxEntries.Holds(count) && MinEntries.Holds(count) &&
         Visits.size() == count && VisitCountEntries.size() == count &&
         LastVisitorEntries.size() == count && LastVisitStepEntries.size() == count;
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
  // Read through At, since the stored entry is out of date while a filling covers it.
  cell.MaxValue = MaxEntries.At(index);
  cell.MinValue = MinEntries.At(index);
  cell.Visited = Visits[index];
  return cell;
}

namespace {

// Paints the squares of columns first..end-1 of row y into pixels. Their squares
// share their pixel rows, so every pixel row of them comes out as the first: it is
// painted square by square, in column order as overlapping squares need, and
// copied into the others.
void PaintCellRow(const TCellGrid& cells, std::int32_t y, std::int32_t first, std::int32_t end,
                  const TPixels& pixels) {
  const std::int32_t size = cells.HalfEdge();
  const TCell::TBox rowBox = SquareOf(0, cells.PositionY(y), size);
  const std::int32_t top = std::max(rowBox.Y1, 0);
  const std::int32_t bottom = std::min(rowBox.Y2, pixels.Height);
  if (top >= bottom) return;
  const std::size_t rowStart = cells.IndexOf(0, y);
  const std::int32_t* levels = cells.Levels() + rowStart;
  const std::uint8_t* visited = cells.Visited() + rowStart;
  std::uint32_t* line = pixels.Row(top);
  // The pixel columns of column x's square, cut off at the edges.
  auto columns = [&cells, size, &pixels](std::int32_t x) {
    const TCell::TBox box = SquareOf(cells.PositionX(x), 0, size);
    return std::pair{std::max(box.X1, 0), std::min(box.X2, pixels.Width)};
  };
  for (std::int32_t x = first; x < end; ++x) {
    const auto [left, right] = columns(x);
    const std::uint32_t pixel = SquarePixel(levels[x], visited[x]);
    for (std::int32_t p = left; p < right; ++p) line[p] = pixel;
  }
  // Squares as wide as a cell or wider meet or overlap: together they cover one
  // stretch of the line, copied whole; narrower ones leave gaps that stay as they
  // are.
  const TCell::TBox square = SquareOf(0, 0, size);
  // With columns 5 pixels apart, squares 6 wide overlap and go as one stretch; squares 4 wide
  // leave a gap of one pixel, so each is copied alone.
  const bool meet = square.X2 - square.X1 >= cells.PositionX(1) - cells.PositionX(0);
  for (std::int32_t row = top + 1; row < bottom; ++row) {
    std::uint32_t* target = pixels.Row(row);
    auto copy = [line, target](std::int32_t left, std::int32_t right) {
      // A square wholly off the picture has left at or beyond right, and the difference cast to a
      // size would be huge.
      if (left < right) {
        std::memcpy(target + left, line + left,
                    static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
      }
    };
    if (meet) {
      copy(columns(first).first, columns(end - 1).second);
    } else {
      for (std::int32_t x = first; x < end; ++x) copy(columns(x).first, columns(x).second);
    }
  }
}

}  // namespace

void PaintCells(const TCellGrid& cells, std::size_t first, std::size_t end, TCanvas& canvas) {
  if (first >= end) return;
  auto* pixelCanvas = dynamic_cast<TPixelCanvas*>(&canvas);
  if (pixelCanvas == nullptr) {
    for (std::size_t i = first; i < end; ++i) cells.Cell(i).Paint(canvas);
    return;
  }
  const TPixels pixels = pixelCanvas->Pixels();
  while (first < end) {
    const std::int32_t y = cells.RowOf(first);
    // With 10 columns, cells 7 to 24 are painted as columns 7 to 9, 0 to 9 and 0 to 4 of three
    // rows.
    const std::size_t rowEnd = std::min(end, cells.IndexOf(0, y + 1));
    PaintCellRow(cells, y, cells.ColumnOf(first), cells.ColumnOf(rowEnd - 1) + 1, pixels);
    first = rowEnd;
  }
}

}  // namespace trevolin
