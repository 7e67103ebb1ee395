#include "DepositTables.h"

#include <algorithm>
#include <cstring>

#include "ExactLanes.h"
#include "ExtendedBits.h"

namespace trevolin {

namespace {

// AddGrowthLanes in Extended alone.
void AddGrowthPlainly(double* values, std::int32_t count, const TGrowthRun* runs,
                      std::size_t runCount) {
  for (std::size_t i = 0; i < runCount; ++i) {
    const TGrowthRun& run = runs[i];
    for (std::int32_t x = 0; x < count; ++x) values[x] = AddGrowthPlain(values[x], run.Hi[x], run.Lo[x]);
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
  Scaled = false;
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
  ShareMirroredRows();
}

void TDepositTables::ShareMirroredRows() {
  GrowthRowOf.assign(static_cast<std::size_t>(Rows), 0);
  OffsetRowOfGrowth.clear();
  for (std::int32_t dy = 0; dy < Rows; ++dy) {
    const std::int32_t mirror = Rows - dy;
    const auto row = OffsetDistances.begin() + OffsetRowStart(dy);
    const bool shared = mirror < dy && std::equal(row, row + Cols, OffsetDistances.begin() +
                                                                        OffsetRowStart(mirror));
    if (shared) {
      GrowthRowOf[static_cast<std::size_t>(dy)] = GrowthRowOf[static_cast<std::size_t>(mirror)];
      continue;
    }
    GrowthRowOf[static_cast<std::size_t>(dy)] = static_cast<std::int32_t>(OffsetRowOfGrowth.size());
    OffsetRowOfGrowth.push_back(dy);
  }
}

void TDepositTables::ScaleGrowth(double scaling) {
  if (Scaled && BitCast<std::uint64_t>(scaling) == BitCast<std::uint64_t>(ScaledFor)) {
    return;
  }
  std::vector<TGrowthParts> byDistance(static_cast<std::size_t>(LargestDistance) + 1);
  LargestGrowthHi = 0.0;
  for (std::size_t distance = 0; distance < byDistance.size(); ++distance) {
    byDistance[distance] = SplitGrowth(Growth(static_cast<std::int32_t>(distance), scaling));
    LargestGrowthHi = std::max(LargestGrowthHi, byDistance[distance].Hi);
  }
  const std::size_t size = OffsetRowOfGrowth.size() * 2 * static_cast<std::size_t>(Cols);
  OffsetGrowthHi.assign(size + kLanePadding, 0.0);
  OffsetGrowthLo.assign(size + kLanePadding, 0.0);
  std::size_t i = 0;
  for (const std::int32_t dy : OffsetRowOfGrowth) {
    const std::int32_t* distances = OffsetDistances.data() + OffsetRowStart(dy);
    for (std::int32_t k = 0; k < 2 * Cols; ++k, ++i) {
      const TGrowthParts& parts = byDistance[static_cast<std::size_t>(distances[k % Cols])];
      OffsetGrowthHi[i] = parts.Hi;
      OffsetGrowthLo[i] = parts.Lo;
    }
  }
  Scaled = true;
  ScaledFor = scaling;
}

std::ptrdiff_t TDepositTables::OffsetRowStart(std::int32_t dy) const {
  const std::int32_t wrapped = dy < 0 ? dy + Rows : dy;
  return static_cast<std::ptrdiff_t>(wrapped) * Cols;
}

std::ptrdiff_t TDepositTables::GrowthRowStart(std::int32_t dy) const {
  const std::int32_t wrapped = dy < 0 ? dy + Rows : dy;
  return static_cast<std::ptrdiff_t>(GrowthRowOf[static_cast<std::size_t>(wrapped)]) * 2 * Cols;
}

void TDepositTables::AgentRun(const TAgent& agent, std::int32_t y, TGrowthRun& run) const {
  const std::ptrdiff_t start = GrowthRowStart(y - agent.GridY) + Cols - agent.GridX;
  run = {OffsetGrowthHi.data() + start, OffsetGrowthLo.data() + start};
}

void TDepositTables::AddGrowth(TCellList& cells, const std::vector<TAgent>& agents,
                               std::int32_t firstRow, std::int32_t endRow,
                               TDepositScratch& scratch, bool lanes,
                               const TRowDone& rowDone) const {
  if (agents.empty()) return;
  scratch.Values.resize(static_cast<std::size_t>(Cols) + kLanePadding);
  for (std::int32_t y = firstRow; y < endRow; ++y) {
    std::memcpy(scratch.Values.data(), cells.ValueRow(y), static_cast<std::size_t>(Cols) * sizeof(double));
    AddGrowthToRow(cells, y, agents, scratch, lanes, rowDone);
  }
}

void TDepositTables::AddGrowthToRow(TCellList& cells, std::int32_t y, const std::vector<TAgent>& agents,
                                    TDepositScratch& scratch, bool lanes,
                                    const TRowDone& rowDone) const {
  // One row's values stay in the cache while every agent adds to them.
  scratch.Runs.resize(agents.size());
  for (std::size_t i = 0; i < agents.size(); ++i) AgentRun(agents[i], y, scratch.Runs[i]);
  if (lanes) {
    AddGrowthLanes(scratch.Values.data(), Cols, scratch.Runs.data(), scratch.Runs.size(),
                   LargestGrowthHi);
  } else {
    AddGrowthPlainly(scratch.Values.data(), Cols, scratch.Runs.data(), scratch.Runs.size());
  }
  const auto cols = static_cast<std::size_t>(Cols);
  std::memcpy(cells.ValueRow(y), scratch.Values.data(), cols * sizeof(double));
  // The distances to the last agent: columns left of it from the offsets
  // Cols - GridX on, the others from offset 0 on.
  const TAgent& last = agents.back();
  const std::int32_t* lastDistances = OffsetDistances.data() + OffsetRowStart(y - last.GridY);
  std::int32_t* distances = cells.Distances() + cells.IndexOf(0, y);
  const auto left = static_cast<std::size_t>(last.GridX);
  std::memcpy(distances, lastDistances + (cols - left), left * sizeof(std::int32_t));
  std::memcpy(distances + left, lastDistances, (cols - left) * sizeof(std::int32_t));
  rowDone(std::span(scratch.Values).first(static_cast<std::size_t>(Cols)));
}

}  // namespace trevolin
