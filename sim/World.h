// The world: the grid of cells, the agents, the diffusion buffer and the two
// display layers, with setup, teardown and the step. It reads the user's
// parameters from its host at the moment it needs each and paints on the layers
// the host makes for it, so it runs the same under the window, the batch tool
// and the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Arithmetic.h"
#include "Calcer.h"
#include "Canvas.h"
#include "DepositTables.h"
#include "ExactLanes.h"
#include "Visits.h"
#include "agenten.h"

namespace trevolin {

class TRandomSource;
class TWorldHost;

// The field maximum and minimum that every FindExtremes starts from.
inline constexpr Extended kGlobalMaxStart = ExtendedFromBits({0xCCCCCCCCCCCCCCCDu, 0x3FFB});  // 0.1
inline constexpr Extended kGlobalMinStart = 999999999999999999;

// How Deposit computes the growth: from the offset tables; or, with Direct, by
// measuring every distance and root anew, agent after agent, the plain evaluation
// kept to compare against. Both give the same values, bit for bit.
struct TDepositSettings {
  bool Direct = false;
};

// What the last move phase did, for the record of a run.
struct TMoveCounts {
  std::int32_t RandomTurns = 0;  // agents whose sensed sum was too weak to steer by
  std::int32_t OntoVisited = 0;  // agents that stepped onto an already visited cell
};

class TWorld {
 public:
  TWorld(TWorldHost& host, TRandomSource& random);

  // Grid geometry, set by SetupWorld.
  std::int32_t CellSize = 0;  // edge of a cell in pixels
  std::int32_t HalfCell = 0;  // from a cell's top-left corner to its centre
  std::int32_t Cols = 0;
  std::int32_t Rows = 0;
  std::int32_t StepCount = 0;  // steps completed since the last setup
  Extended GlobalMax = 0.0;   // the last step's field extremes
  Extended GlobalMin = 0.0;

  std::vector<TAgent> Agents;  // in creation order, the order of every pass
  TCellList Cells;
  TLimbo Limbo;
  std::unique_ptr<TCanvas> CellLayer;
  std::unique_ptr<TCanvas> AgentLayer;
  TDepositSettings DepositSettings;
  // How many threads Diffuse, Deposit, FindExtremes and Render's levels share
  // their rows among; 1 runs each pass plainly on the calling thread. Every value,
  // level, mark and failure comes out the same for any number. One by default: on
  // the two-core machines we measured, a second thread made the passes slower.
  std::int32_t Threads = 1;
  // Whether the step's arithmetic runs on SIMD lanes that prove every result (and
  // hand Extended the few they cannot), or all of it in Extended: the
  // plain evaluation, kept as the reference the lanes are tested against. Both
  // give every value, level, mark and failure bit for bit.
  bool Lanes = true;
  TMoveCounts MoveCounts;  // of the last MoveAgents, complete or not
  TVisitTally VisitTally;  // of the last step's marks, complete or not
  // Whether a step paints the layers. Without painting a step still computes every
  // level and shifts every value; only the canvas calls are left out, and the
  // layers keep their last picture until a painted step or PaintWorld.
  bool Painting = true;

  // True from a setup that got past the cell size until the next teardown.
  bool Exists() const { return CellLayer != nullptr; }

  // Builds a new world from the host's cell size, agent count and panel size.
  void SetupWorld();
  // Releases the world; afterwards nothing of it remains.
  void ClearWorld();
  // Diffuse, Deposit, FindExtremes, Render, MoveAgents, then counts the step.
  // Does nothing while no world exists.
  void SimStep();

  void CreateLayers();
  void CreateCells();
  void ResetCells();
  void CreateAgents();
  void PlaceAgents();
  // Marks every agent's cell visited and adds every agent's growth to every cell,
  // the way DepositSettings says.
  void Deposit();
  void FindExtremes();
  // Levels every cell from the extremes and, when Painting, paints the layers.
  void Render();
  // Paints both layers as the world stands now: every cell by its level and visit
  // mark, every agent where it stands. For a picture after unpainted steps.
  void PaintWorld();
  void MoveAgents();
  // Samples the sector ahead of agent index with noise.
  void Sense(std::int32_t index);

 private:
  // GlobalMax and GlobalMin from the extremes of the bands, in row order.
  void CombineBandExtremes();
  // The pixel centre, on one axis, of grid index i seen from the agent at home:
  // the cell's own, or its periodic image when more than half the grid away.
  std::int32_t ImagePixel(std::int32_t i, std::int32_t home, double half,
                          std::int32_t count, std::int32_t own) const;
  // The rounded pixel distance Deposit measures from cell (x, y) to the agent on
  // cell (agentX, agentY).
  std::int32_t CellDistance(std::int32_t x, std::int32_t y, std::int32_t agentX,
                            std::int32_t agentY) const;
  // Agent after agent, every cell's distance and growth measured anew.
  void DepositDirectly(double scaling);
  // Every agent's growth from the tables, the rows shared among the threads.
  void DepositFromTables();
  // The offset tables for the world's geometry and scaling.
  void PrepareDepositTables(double scaling);
  // Diffuse and Deposit from the tables, and FindExtremes's band extremes, in one
  // pass over the rows on the lanes, where that gives what the passes one after
  // the other give: every value, distance, mark and extreme, and on a failure of
  // Diffuse the same cells changed and no deposit. Returns whether it did; does
  // nothing where it cannot (off the lanes, with more than one thread, a direct
  // or failing deposit, no agents).
  bool DiffuseAndDepositInOnePass(double strength);
  // The scaling the one pass deposits with, or none where it cannot run.
  std::optional<double> OnePassScaling() const;
  // Row y of the one pass: its diffusion, what it held before the deposit, the
  // deposit and its extremes.
  // What the row held before the deposit is kept only where keepUndeposited,
  // for Diffuse failing further on.
  void DiffuseAndDepositRow(std::int32_t y, TLaneDiffusionPass& diffusion, bool keepUndeposited);
  // After a failure of Diffuse in that pass at column x of row y: every row
  // before y back to its diffused values and old distances, and the cells of row
  // y before x at their diffused values.
  void TakeBackDeposits(std::int32_t y, const double* values, std::int32_t x);
  // Copies the extremes into every cell and levels it, the rows shared among the
  // threads. Should a cell fail, the cells before it are levelled, none after, and
  // their count is in levelled. Painting on one thread, it paints the rows it has
  // levelled as it goes; painted counts the cells painted from the first on.
  void LevelCells(std::size_t& levelled, std::size_t& painted);
  // LevelCells but for the extremes, which the cells take once it is done.
  void LevelCellsInOrder(std::size_t& levelled, std::size_t& painted);
  // GlobalMax and GlobalMin into the first count cells.
  void CopyExtremesIntoCells(std::size_t count);
  // Marks every agent's cell visited.
  void MarkAgentCells();
  // Marks the cell of agent index visited.
  void MarkAgentCell(std::size_t index);
  // The step's minimum as the lanes take it: Hi + Lo, where Lanes says they are it;
  // InPlace where the lanes may level the cells in place.
  struct TMinParts {
    double Hi, Lo;
    bool Lanes;
    bool InPlace;
  };
  TMinParts SplitMin(Extended min) const;
  // Scratch of LevelRow, one for each band of rows.
  struct TLevelScratch {
    TLaneRow Shifted, Wholes;
    std::vector<std::uint8_t> Accepted;
  };
  // Levels the cells of row y from column x on with the step's extremes, on the
  // lanes where min allows, x following the cell at work; should a cell fail, x
  // is its column, the cells before it are levelled and none after.
  void LevelRow(std::int32_t y, std::int32_t& x, double scale, const TMinParts& min,
                TLevelScratch& scratch);
  // LevelRow where no cell can fail: the lanes level the cells they prove in
  // place, and UpdateLevel the others.
  void LevelRowInPlace(std::int32_t y, std::int32_t& x, double scale, const TMinParts& min,
                       TLevelScratch& scratch);
  // Counts whether UpdateLevel in Extended gives a cell holding before, with
  // the step's extremes, the lanes' shifted value and level.
  void AuditLevel(double before, double scale, double shifted, std::int32_t level,
                  TLaneCounts& counts) const;
  double ReadDecimal(const std::string& text) const;
  void ClearAgentLayer();
  void DrawAgents();

  TWorldHost& Host;
  TRandomSource& Random;
  std::vector<double> Samples;  // scratch of Sense
  TDepositTables DepositTables;
  std::vector<TDepositScratch> DepositScratch;  // of each deposit band
  // What each cell held before the one pass's deposit: its diffused value and its
  // old distance.
  std::vector<double> UndepositedValues;
  std::vector<std::int32_t> UndepositedDistances;
  std::vector<std::pair<Extended, Extended>> BandExtremes;  // of each FindExtremes band
  // Whether the last Deposit took them, as FindExtremes would have.
  bool BandExtremesTaken = false;
};

}  // namespace trevolin
