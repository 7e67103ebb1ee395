#include "Calcer.h"

#include <algorithm>
#include <cmath>

#include "RowBands.h"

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

// Whether adding the increments to rows first..end-1 might overflow, erring
// towards yes. Every increment is at most |strength| times the largest value m
// among the rows and their neighbours (a sum of 8 values over 8), give or take
// the extended roundings, so no new value goes beyond m (1 + |strength|): below
// 2^1022, it stays well inside the doubles.
bool IncrementsMightOverflow(std::int32_t first, std::int32_t end, double strength,
                             const TCellList& grid) {
  const std::int32_t rows = grid.Rows();
  double largest = 0.0;
  for (std::int32_t y = first - 1; y <= end; ++y) {
    const TCell* row = grid.Row((y + rows) % rows);
    for (std::int32_t x = 0; x < grid.Cols(); ++x) largest = std::max(largest, std::fabs(row[x].Value));
  }
  return !(largest * (1.0L + std::fabs(strength)) < 0x1p1022L);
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
             TCellList& grid, std::int32_t threads) {
  // Pass 1 only reads the values, so its bands cannot meet; pass 2 changes each
  // cell from its own entry alone.
  ForEachBand(rows, threads, [&](std::int32_t first, std::int32_t end, std::int32_t) {
    for (std::int32_t y = first; y < end; ++y) SumNeighboursOfRow(y, cols, rows, buffer, grid);
  });
  ForEachBandInRowOrder(
      rows, threads,
      [&](std::int32_t first, std::int32_t end) {
        return IncrementsMightOverflow(first, end, strength, grid);
      },
      [&](std::int32_t first, std::int32_t end) {
        for (std::int32_t y = first; y < end; ++y) AddIncrementsOfRow(y, cols, buffer, strength, grid);
      });
}

}  // namespace trevolin
