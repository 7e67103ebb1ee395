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

void SumNeighbours(std::int32_t x, std::int32_t y, std::int32_t cols, std::int32_t rows,
                   TLimbo& buffer, const TCellList& grid) {
  Extended& sum = buffer[x][y];
  sum = 0.0L;
  for (std::int32_t dy = -1; dy <= 1; ++dy) {
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
      std::int32_t nx = x + dx;
      std::int32_t ny = y + dy;
      WrapCoords(nx, ny, cols, rows);
      sum += grid[nx][ny].Value;
    }
  }
  sum -= grid[x][y].Value;
}

void Diffuse(std::int32_t cols, std::int32_t rows, TLimbo& buffer, double strength,
             TCellList& grid) {
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < cols; ++x) SumNeighbours(x, y, cols, rows, buffer, grid);
  }
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < cols; ++x) {
      Extended& increment = buffer[x][y];
      increment = increment / 8.0L * strength;
      TCell& cell = grid[x][y];
      cell.Value = StoreDouble(increment + cell.Value);
    }
  }
}

}  // namespace trevolin
