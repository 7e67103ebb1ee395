// The tables behind the fast Deposit. Every agent sees the wrapping grid alike up
// to a shift, so a cell's rounded distance depends only on its wrapped offset from
// the agent's cell, and its growth only on that distance and the scaling.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "Arithmetic.h"
#include "Calcer.h"
#include "ExactLanes.h"
#include "agenten.h"

namespace trevolin {

// The growth an agent gives a cell distance pixels away: the root of distance
// times scaling, in extended. Raises EInvalidOp for a negative product.
Extended Growth(std::int32_t distance, double scaling);

// A growth held as two doubles whose sum in extended is the growth exactly: an
// 80-bit load costs about as much as the addition it feeds, two double loads far
// less. SplitGrowth says why the sum is exact.
struct TGrowthParts {
  double Hi = 0.0;  // the growth rounded to double
  double Lo = 0.0;  // the growth less Hi
};

// The two parts of growth.
TGrowthParts SplitGrowth(Extended growth);

// Scratch of TDepositTables::AddGrowth: a row's values and its growth runs.
struct TDepositScratch {
  TLaneRow Values;
  std::vector<TGrowthRun> Runs;
};

class TDepositTables {
 public:
  // The rounded distance from an agent on cell (0, 0) to cell (x, y), as Deposit
  // measures it.
  using TCornerDistance = std::function<std::int32_t(std::int32_t x, std::int32_t y)>;

  // Measures every offset of a cols x rows grid of cellSize pixels; does nothing
  // when the tables already hold that geometry.
  void MeasureOffsets(std::int32_t cols, std::int32_t rows, std::int32_t cellSize,
                      const TCornerDistance& distanceFromCorner);
  // The growth at every measured offset; scaling must be 0 or more. Does nothing
  // when the tables already hold it.
  void ScaleGrowth(double scaling);

  // Adds to every cell of rows firstRow..endRow-1 the growth of each agent, agent
  // after agent in list order and each sum stored as double, exactly as a pass per
  // agent over the grid would; each cell's Distance ends as its distance to the
  // last agent. The sums run on the exact SIMD lanes, or with
  // lanes false in Extended alone.
  // rowDone(values) is called with each row's new values, in row order, while they
  // are in the cache.
  using TRowDone = std::function<void(std::span<const double> values)>;
  void AddGrowth(TCellList& cells, const std::vector<TAgent>& agents, std::int32_t firstRow,
                 std::int32_t endRow, TDepositScratch& scratch, bool lanes,
                 const TRowDone& rowDone) const;
  // AddGrowth for the single row y of cells, whose values scratch holds already,
  // agents not empty.
  void AddGrowthToRow(TCellList& cells, std::int32_t y, const std::vector<TAgent>& agents,
                      TDepositScratch& scratch, bool lanes, const TRowDone& rowDone) const;

 private:
  // Where the cells dy rows below an agent (-Rows < dy < Rows, wrapped) begin in
  // the offset distances, which hold them by column offset 0..Cols-1.
  std::ptrdiff_t OffsetRowStart(std::int32_t dy) const;
  // Where their growth begins in the growth tables, whose rows hold the growth by
  // column offset 0..Cols-1 twice over.
  std::ptrdiff_t GrowthRowStart(std::int32_t dy) const;
  // Gives every offset row its row of the growth tables: one for each distinct
  // row of distances, so that the rows dy and Rows - dy, mirror images that
  // measure alike, share theirs and the tables take half the cache.
  void ShareMirroredRows();
  // The run of agent's growth over row y into run: the columns left of the
  // agent lie Cols - GridX and more to its right, round the torus, which a
  // growth row held twice over gives in one run from column 0 on.
  void AgentRun(const TAgent& agent, std::int32_t y, TGrowthRun& run) const;

  std::int32_t Cols = 0;
  std::int32_t Rows = 0;
  std::int32_t CellSize = 0;
  std::vector<std::int32_t> OffsetDistances;  // Rows x Cols by offset, row by row
  std::int32_t LargestDistance = 0;
  std::vector<std::int32_t> GrowthRowOf;     // of each offset row
  std::vector<std::int32_t> OffsetRowOfGrowth;  // an offset row of each growth row
  // The parts of the growth by growth row and column offset (each row twice over),
  // padded for the lanes: they load them straight, where looking them up by
  // distance would gather.
  std::vector<double> OffsetGrowthHi;
  std::vector<double> OffsetGrowthLo;
  double LargestGrowthHi = 0.0;  // of the tables
  bool Scaled = false;    // whether they hold the growth of ScaledFor
  double ScaledFor = 0.0;
};

}  // namespace trevolin
