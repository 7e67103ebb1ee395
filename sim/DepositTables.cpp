#include "DepositTables.h"

#include <algorithm>

#include "ExactLanes.h"

namespace trevolin {

namespace {

// AddGrowthLanes on the x87 unit alone.
void AddGrowthPlainly(double* values, const std::int32_t* distances, std::int32_t count,
                      const double* growthHi, const double* growthLo) {
  for (std::int32_t i = 0; i < count; ++i) {
    values[i] = AddGrowthPlain(values[i], growthHi[distances[i]], growthLo[distances[i]]);
  }
}

}  // namespace

// Why Hi + Lo, added in extended, gives the growth g bit for bit. g is a zero or
// lies between 2^-537 (the root of the smallest scaling) and 2^528, far inside
// the normal doubles. Hi is g rounded to 53 bits, so g - Hi is a whole multiple
// of g's last extended place u and at most half a double place of g's binade,
// 2^10 u, in size: it needs at most 11 bits. So the extended subtraction g - Hi is
// exact, and Lo, 0 or at least 2^-600, holds it exactly as a double. Hi + Lo is
// then g exactly, a number extended can hold, so the extended addition gives g
// with no rounding; and (Hi + Lo) + value is the very sum g + value, rounded once
// to extended and once to double as before. A zero Lo is -0, which leaves every
// Hi as it is, the zeros' signs included (a growth of -0 comes from a scaling -0).
TGrowthParts SplitGrowth(Extended growth) {
  const double hi = static_cast<double>(growth);
  const double lo = static_cast<double>(growth - hi);
  return {hi, lo == 0.0 ? -0.0 : lo};
}

Extended Growth(std::int32_t distance, double scaling) {
  return Sqrt(distance * Extended{scaling});
}

void TDepositTables::MeasureOffsets(std::int32_t cols, std::int32_t rows, std::int32_t cellSize,
                                    const TCornerDistance& distanceFromCorner) {
  if (cols == Cols && rows == Rows && cellSize == CellSize) return;
  Cols = cols;
  Rows = rows;
  CellSize = cellSize;
  OffsetDistances.resize(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < cols; ++x) {
      OffsetDistances[static_cast<std::size_t>(y) * cols + x] = distanceFromCorner(x, y);
    }
  }
  LargestDistance = OffsetDistances.empty()
                        ? 0
                        : *std::max_element(OffsetDistances.begin(), OffsetDistances.end());
}

void TDepositTables::ScaleGrowth(double scaling) {
  const auto count = static_cast<std::size_t>(LargestDistance) + 1;
  GrowthHi.resize(count);
  GrowthLo.resize(count);
  for (std::size_t distance = 0; distance < count; ++distance) {
    const TGrowthParts parts = SplitGrowth(Growth(static_cast<std::int32_t>(distance), scaling));
    GrowthHi[distance] = parts.Hi;
    GrowthLo[distance] = parts.Lo;
  }
}

const std::int32_t* TDepositTables::OffsetRow(std::int32_t dy) const {
  const std::int32_t wrapped = dy < 0 ? dy + Rows : dy;
  return OffsetDistances.data() + static_cast<std::ptrdiff_t>(wrapped) * Cols;
}

void TDepositTables::AddAgentToRow(const TAgent& agent, std::int32_t y, double* values,
                                   bool lanes) const {
  const std::int32_t* distances = OffsetRow(y - agent.GridY);
  const double* hi = GrowthHi.data();
  const double* lo = GrowthLo.data();
  // The columns left of the agent lie Cols - GridX and more to its right, round the torus.
  const auto add = lanes ? AddGrowthLanes : AddGrowthPlainly;
  add(values, distances + (Cols - agent.GridX), agent.GridX, hi, lo);
  add(values + agent.GridX, distances, Cols - agent.GridX, hi, lo);
}

void TDepositTables::AddGrowth(TCellList& cells, const std::vector<TAgent>& agents,
                               std::int32_t firstRow, std::int32_t endRow,
                               std::vector<double>& rowValues, bool lanes) const {
  if (agents.empty()) return;
  rowValues.resize(static_cast<std::size_t>(Cols));
  const TAgent& last = agents.back();
  for (std::int32_t y = firstRow; y < endRow; ++y) {
    // One row's values stay in the cache while every agent adds to them.
    TCell* row = cells.Row(y);
    for (std::int32_t x = 0; x < Cols; ++x) rowValues[static_cast<std::size_t>(x)] = row[x].Value;
    for (const TAgent& agent : agents) AddAgentToRow(agent, y, rowValues.data(), lanes);
    const std::int32_t* lastDistances = OffsetRow(y - last.GridY);
    for (std::int32_t x = 0; x < Cols; ++x) {
      const std::int32_t dx = x - last.GridX;
      row[x].Value = rowValues[static_cast<std::size_t>(x)];
      row[x].Distance = lastDistances[dx < 0 ? dx + Cols : dx];
    }
  }
}

}  // namespace trevolin
