#include "Calcer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Errors.h"
#include "ExactLanes.h"
#include "ExtendedBits.h"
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
  const double d = StoreDouble(SquareRootOf(dx * dx + dy * dy));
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
  Extended sum = 0.0;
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
  const double* centre = grid.ValueRow(y);
  const std::ptrdiff_t stride = grid.Cols();
  Extended* sums = buffer.Row(y);
  for (std::int32_t x = 1; x < cols - 1; ++x) {
    sums[x] = NeighbourSum(
        [&](std::int32_t dx, std::int32_t dy) { return centre[x + dx + dy * stride]; });
  }
  SumNeighbours(cols - 1, y, cols, rows, buffer, grid);
}

// Pass 2 of Diffuse on row y: each entry becomes its cell's increment, which is
// added to the cell.
void AddIncrementsOfRow(std::int32_t y, std::int32_t cols, TLimbo& buffer, double strength,
                        TCellList& grid) {
  double* values = grid.ValueRow(y);
  Extended* increments = buffer.Row(y);
  for (std::int32_t x = 0; x < cols; ++x) {
    increments[x] = increments[x] / 8.0 * strength;
    values[x] = StoreDouble(increments[x] + values[x]);
  }
}

// Whether adding the increments to rows might overflow, erring towards yes,
// where largest is the largest magnitude among the rows and their neighbours.
// Every increment is at most |strength| times it (a sum of 8 values over 8),
// give or take the extended roundings, so no new value goes beyond
// largest (1 + |strength|): below 2^1022, it stays well inside the doubles.
bool IncrementsMightOverflow(double largest, double strength) {
  return !(Extended{largest} * (Extended{1.0} + std::fabs(strength)) < 0x1p1022);
}

// The same for rows first..end-1 of grid.
bool IncrementsMightOverflow(std::int32_t first, std::int32_t end, double strength,
                             const TCellList& grid) {
  const std::int32_t rows = grid.Rows();
  double largest = 0.0;
  for (std::int32_t y = first - 1; y <= end; ++y) {
    const double* row = grid.ValueRow((y + rows) % rows);
    for (std::int32_t x = 0; x < grid.Cols(); ++x) largest = std::max(largest, std::fabs(row[x]));
  }
  return IncrementsMightOverflow(largest, strength);
}

}  // namespace

void SumNeighbours(std::int32_t x, std::int32_t y, std::int32_t cols, std::int32_t rows,
                   TLimbo& buffer, const TCellList& grid) {
  buffer[x][y] = NeighbourSum([&](std::int32_t dx, std::int32_t dy) {
    std::int32_t nx = x + dx;
    std::int32_t ny = y + dy;
    WrapCoords(nx, ny, cols, rows);
    return grid.Values()[grid.IndexOf(nx, ny)];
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

namespace {

// The values of a row as they stand, from column -1 to cols, wrapped: the
// neighbours of every cell of the row, padded for the lanes.
void CopyRow(const TCellList& grid, std::int32_t y, TLaneRow& row) {
  const std::int32_t cols = grid.Cols();
  row.resize(static_cast<std::size_t>(cols) + 2 + kLanePadding);
  std::memcpy(row.data() + 1, grid.ValueRow(y), static_cast<std::size_t>(cols) * sizeof(double));
  row[0] = row[static_cast<std::size_t>(cols)];
  row[static_cast<std::size_t>(cols) + 1] = row[1];
}

// The new value of a cell in Extended, as AddIncrementsOfRow stores it from
// SumNeighbours's sum; around is the old rows above, of and below the cell, from
// column -1, and x the cell's column.
double DiffusedValue(const double* const (&around)[3], std::int32_t x, double strength) {
  const Extended sum = NeighbourSum(
      [&](std::int32_t dx, std::int32_t dy) { return around[dy + 1][x + 1 + dx]; });
  const Extended increment = sum / 8.0 * strength;
  return StoreDouble(increment + around[1][x + 1]);
}

// The first cols cells of row y given values[0..cols).
void WriteRow(TCellList& grid, std::int32_t y, const double* values, std::int32_t cols) {
  std::memcpy(grid.ValueRow(y), values, static_cast<std::size_t>(cols) * sizeof(double));
}

}  // namespace

TDiffusionBoundaries::TDiffusionBoundaries(const TCellList& grid, std::int32_t threads) {
  const std::int32_t rows = grid.Rows();
  const std::int32_t bands = BandCount(rows, threads);
  for (std::int32_t band = 0; band < bands; ++band) {
    const std::int32_t start = BandStart(rows, band, bands);
    for (const std::int32_t y : {(start - 1 + rows) % rows, start}) {
      if (std::none_of(Rows.begin(), Rows.end(), [y](const auto& row) { return row.first == y; })) {
        Rows.emplace_back(y, TLaneRow());
        CopyRow(grid, y, Rows.back().second);
      }
    }
  }
}

const TLaneRow& TDiffusionBoundaries::Row(std::int32_t y) const {
  return std::find_if(Rows.begin(), Rows.end(), [y](const auto& row) { return row.first == y; })
      ->second;
}

TLaneDiffusionPass::TLaneDiffusionPass(const TCellList& grid,
                                       const TDiffusionBoundaries& boundaries, double strength,
                                       std::int32_t first, std::int32_t end)
    : Grid(grid), Boundaries(boundaries), Strength(strength), First(first), Y(first), End(end) {
  const std::int32_t rows = Grid.Rows();
  Above = Boundaries.Row((first - 1 + rows) % rows);
  CopyRow(Grid, first, Centre);
  // The rows around the band from their copies, as other bands may be changing
  // them; the band's own from the grid, which nothing has changed yet.
  const auto magnitudesOfCopy = [cols = Grid.Cols()](const TLaneRow& row) {
    return RowMagnitudes(row.data() + 1, cols);
  };
  Magnitudes.reserve(static_cast<std::size_t>(end - first) + 2);
  Magnitudes.push_back(magnitudesOfCopy(Above));
  for (std::int32_t y = first; y < end; ++y) {
    Magnitudes.push_back(RowMagnitudes(Grid.ValueRow(y), Grid.Cols()));
  }
  Magnitudes.push_back(magnitudesOfCopy(Boundaries.Row(end % rows)));
  const std::size_t padded = static_cast<std::size_t>(Grid.Cols()) + kLanePadding;
  Accepted.resize(padded);
}

void TLaneDiffusionPass::NextRow(double* values, std::int32_t& x) {
  if (Y + 1 == End) {
    Below = Boundaries.Row(End % Grid.Rows());
  } else {
    CopyRow(Grid, Y + 1, Below);
  }
  const std::int32_t cols = Grid.Cols();
  const double* const around[3] = {Above.data(), Centre.data(), Below.data()};
  const TMagnitudes* magnitudes = Magnitudes.data() + (Y - First);
  DiffuseLanes(around[0] + 1, around[1] + 1, around[2] + 1, cols,
               Together(Together(magnitudes[0], magnitudes[1]), magnitudes[2]), Strength, Columns,
               values, Accepted.data());
  const bool audit = LaneAuditOn();
  TLaneCounts counts;
  // The lanes' values are in place; Extended takes the cells they did not
  // prove, in column order, so that a failure leaves those before it set.
  const std::uint8_t* accepted = Accepted.data();
  const auto next = [&](std::int32_t from) { return audit ? from : NextRejected(accepted, from, cols); };
  for (x = next(0); x < cols; x = next(x + 1)) {
    const double extended = DiffusedValue(around, x, Strength);
    if (accepted[x] == 0) {
      ++counts.Fallbacks;
      values[x] = extended;
      continue;
    }
    ++counts.Audited;
    counts.Mismatches +=
        BitCast<std::uint64_t>(extended) == BitCast<std::uint64_t>(values[x]) ? 0 : 1;
  }
  if (audit) counts.Lanes = static_cast<std::uint64_t>(cols);
  CountLanes(TLaneKernel::Diffuse, counts);
  std::swap(Above, Centre);
  std::swap(Centre, Below);
  ++Y;
}

bool TLaneDiffusionPass::MightOverflow() const {
  double largest = 0.0;
  for (const TMagnitudes& row : Magnitudes) largest = std::max(largest, row.Largest);
  return IncrementsMightOverflow(largest, Strength);
}

void DiffuseOnLanes(double strength, TCellList& grid, std::int32_t threads) {
  const TDiffusionBoundaries boundaries(grid, threads);
  ForEachBandInRowOrder(
      grid.Rows(), threads,
      [&](std::int32_t first, std::int32_t end) {
        return IncrementsMightOverflow(first, end, strength, grid);
      },
      [&](std::int32_t first, std::int32_t end) {
        TLaneDiffusionPass pass(grid, boundaries, strength, first, end);
        TLaneRow values(static_cast<std::size_t>(grid.Cols()) + kLanePadding);
        for (std::int32_t y = first; y < end; ++y) {
          std::int32_t x = 0;
          try {
            pass.NextRow(values.data(), x);
          } catch (const ESimError&) {
            WriteRow(grid, y, values.data(), x);
            throw;
          }
          WriteRow(grid, y, values.data(), grid.Cols());
        }
      });
}

}  // namespace trevolin
