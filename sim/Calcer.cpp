#include "Calcer.h"

#include <cmath>

namespace trevolin {

void WrapCoords(std::int32_t& x, std::int32_t& y, std::int32_t cols, std::int32_t rows) {
  if (x < 0) {
    x += cols;
  } else if (x > cols - 1) {
    x -= cols;
  }
  if (y < 0) {
    y += rows;
  } else if (y > rows - 1) {
    y -= rows;
  }
}

std::int32_t GridDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const Extended dx = static_cast<Extended>(x1) - x2;
  const Extended dy = static_cast<Extended>(y1) - y2;
  const double d = StoreDouble(std::sqrt(dx * dx + dy * dy));
  return Round(d);
}

void NormalizeAngle(double& a) {
  if (a < 0) a += 360;
  if (a > 360) a -= 360;
}

namespace {

// The sum of the eight neighbours of a cell: the nine cells of its neighbourhood
// added from 0 row by row, then the cell itself taken off again. Every way of
// reaching the neighbours goes through here, so all sums round alike; at(dx, dy)
// gives the value dx columns and dy rows away.
template <class TValueAt>
Extended NeighbourSum(TValueAt at) {
  Extended sum = 0.0L;
  sum += at(-1, -1);
  sum += at(0, -1);
  sum += at(1, -1);
  sum += at(-1, 0);
  sum += at(0, 0);
  sum += at(1, 0);
  sum += at(-1, 1);
  sum += at(0, 1);
  sum += at(1, 1);
  return sum - at(0, 0);
}

// Pass 1 of Diffuse on row y. The cells off every edge reach their neighbours
// straight through the rows above and below; the others wrap.
void SumNeighboursOfRow(std::int32_t y, std::int32_t cols, std::int32_t rows, TLimbo& buffer,
                        const TCellList& grid) {
  if (y == 0 || y == rows - 1 || cols < 3) {
    for (std::int32_t x = 0; x < cols; ++x) SumNeighbours(x, y, cols, rows, buffer, grid);
    return;
  }
  SumNeighbours(0, y, cols, rows, buffer, grid);
  const TCell* centre = grid.Row(y);
  const std::ptrdiff_t stride = grid.Cols();
  Extended* sums = buffer.Row(y);
  for (std::int32_t x = 1; x < cols - 1; ++x) {
    sums[x] = NeighbourSum(
        [&](std::int32_t dx, std::int32_t dy) { return centre[x + dx + dy * stride].Value; });
  }
  SumNeighbours(cols - 1, y, cols, rows, buffer, grid);
}

// Pass 2 of Diffuse on row y: each entry becomes its cell's increment, which is
// added to the cell.
void AddIncrementsOfRow(std::int32_t y, std::int32_t cols, TLimbo& buffer, double strength,
                        TCellList& grid) {
  TCell* cells = grid.Row(y);
  Extended* increments = buffer.Row(y);
  for (std::int32_t x = 0; x < cols; ++x) {
    increments[x] = increments[x] / 8.0L * strength;
    cells[x].Value = StoreDouble(increments[x] + cells[x].Value);
  }
}

}  // namespace

void SumNeighbours(std::int32_t x, std::int32_t y, std::int32_t cols, std::int32_t rows,
                   TLimbo& buffer, const TCellList& grid) {
  buffer[x][y] = NeighbourSum([&](std::int32_t dx, std::int32_t dy) {
    std::int32_t nx = x + dx;
    std::int32_t ny = y + dy;
    WrapCoords(nx, ny, cols, rows);
    return grid[nx][ny].Value;
  });
}

void Diffuse(std::int32_t cols, std::int32_t rows, TLimbo& buffer, double strength,
             TCellList& grid) {
  for (std::int32_t y = 0; y < rows; ++y) SumNeighboursOfRow(y, cols, rows, buffer, grid);
  for (std::int32_t y = 0; y < rows; ++y) AddIncrementsOfRow(y, cols, buffer, strength, grid);
}

}  // namespace trevolin
