#include "World.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

#include "Errors.h"
#include "ExactLanes.h"
#include "NumberConversion.h"
#include "RandomGenerator.h"
#include "RowBands.h"
#include "WorldHost.h"

namespace trevolin {

TWorld::TWorld(TWorldHost& host, TRandomSource& random) : Host(host), Random(random) {}

double TWorld::ReadDecimal(const std::string& text) const {
  return StrToDouble(text, Host.DecimalSeparator());
}

void TWorld::SetupWorld() {
  const std::int32_t cellSize = StrToInt(Host.Edit_sizeText());
  const std::int32_t cols = Round(Divide(Host.ZeichenPanelWidth(), cellSize));
  const std::int32_t rows = Round(Divide(Host.ZeichenPanelHeight(), cellSize));
  // A grid needs at least one cell: every agent stands on one.
  if (cols < 1 || rows < 1) throw ERangeError();
  CellSize = cellSize;
  HalfCell = Round(CellSize / 2.0L);
  Cols = cols;
  Rows = rows;
  Agents.clear();
  Cells.Resize(Cols, Rows);
  Limbo.Resize(Cols, Rows);
  CreateLayers();
  CreateCells();
  CreateAgents();
  Host.SetZeichenPanelEnabled(true);
  StepCount = 0;
}

void TWorld::ClearWorld() {
  StepCount = 0;
  Agents.clear();
  Agents.shrink_to_fit();
  CellLayer.reset();
  AgentLayer.reset();
  Cells.Clear();
  Limbo.Clear();
}

void TWorld::SimStep() {
  if (!Exists()) return;
  const double strength = ReadDecimal(Host.E_diffuseText());
  if (!DiffuseAndDepositInOnePass(strength)) {
    if (Lanes) {
      DiffuseOnLanes(strength, Cells, Threads);
    } else {
      Diffuse(Cols, Rows, Limbo, strength, Cells, Threads);
    }
    Deposit();
  }
  // A deposit from the tables has taken the extremes row by row already.
  if (BandExtremesTaken) {
    CombineBandExtremes();
  } else {
    FindExtremes();
  }
  Render();
  MoveAgents();
  ++StepCount;
  Host.SetStepsCaption(IntToStr(StepCount));
}

void TWorld::CreateLayers() {
  CellLayer = Host.CreateLayer(Host.ZeichenPanelWidth(), Host.ZeichenPanelHeight());
  AgentLayer = Host.CreateLayer(Host.ZeichenPanelWidth(), Host.ZeichenPanelHeight());
}

void TWorld::CreateCells() {
  for (std::int32_t y = 0; y < Rows; ++y) {
    for (std::int32_t x = 0; x < Cols; ++x) {
      Cells[x][y] = TCell(x * CellSize + HalfCell, y * CellSize + HalfCell, HalfCell);
    }
  }
  ResetCells();
}

void TWorld::ResetCells() {
  Random.Randomize();
  for (TCell& cell : Cells.Flat()) {
    cell.Level = 255;
    cell.MaxValue = 1.0L;
    cell.Value = 0.0;
    cell.Draw(*CellLayer);
  }
}

void TWorld::CreateAgents() {
  const std::int32_t count = StrToInt(Host.Edit_anzAgText());
  if (count >= 1) Agents.resize(static_cast<std::size_t>(count));
  PlaceAgents();
}

void TWorld::PlaceAgents() {
  Random.Randomize();
  for (TAgent& agent : Agents) {
    agent.GridX = Random.Random(Cols);
    agent.GridY = Random.Random(Rows);
    agent.SetPosX(agent.GridX * CellSize + HalfCell);
    agent.SetPosY(agent.GridY * CellSize + HalfCell);
    agent.SetRadius(2);
    agent.SetHeading(Random.Random(360));
    agent.Draw(*AgentLayer);
  }
}

namespace {

double ValueOf(const TCell& cell) { return cell.Value; }
double ValueOf(double value) { return value; }

// The first value among values equal to value, one of them: equal doubles are
// the same bits but for the zeros' signs.
template <class TEntry>
double FirstEqual(std::span<const TEntry> values, double value) {
  if (value != 0.0) return value;
  return ValueOf(*std::find_if(values.begin(), values.end(),
                               [](const TEntry& entry) { return ValueOf(entry) == 0.0; }));
}

// The extremes a single pass would find over values, starting from max and min,
// replacing an extreme only by a value strictly beyond it, so that of equal
// values the first stays: bands passed through in row order give what one pass
// over all their rows gives. Done on doubles, which is the same: a double beyond
// an extreme is beyond it in extended too.
template <class TEntry>
void TakeExtremes(std::span<const TEntry> values, Extended& max, Extended& min) {
  if (values.empty()) return;
  double highest = ValueOf(values.front());
  double lowest = highest;
  if constexpr (std::is_same_v<TEntry, double>) {
    RowExtremes(values.data(), static_cast<std::int32_t>(values.size()), highest, lowest);
  } else {
    for (const TEntry& entry : values) {
      highest = std::max(highest, ValueOf(entry));
      lowest = std::min(lowest, ValueOf(entry));
    }
  }
  if (!(max >= highest)) max = FirstEqual(values, highest);
  if (min > lowest) min = FirstEqual(values, lowest);
}

// The cells of rows first..end-1.
std::span<TCell> RowsOf(TCellList& cells, std::int32_t first, std::int32_t end) {
  return {cells.Row(first), static_cast<std::size_t>(end - first) * cells.Cols()};
}

}  // namespace

std::int32_t TWorld::ImagePixel(std::int32_t i, std::int32_t home, double half,
                                std::int32_t count, std::int32_t own) const {
  if (!(std::abs(home - i) > half)) return own;
  const std::int32_t image = i < half ? i + count : i - count;
  return image * CellSize + HalfCell;
}

std::int32_t TWorld::CellDistance(std::int32_t x, std::int32_t y, std::int32_t agentX,
                                  std::int32_t agentY) const {
  const TCell& cell = Cells[x][y];
  const TCell& home = Cells[agentX][agentY];
  const std::int32_t px = ImagePixel(x, agentX, Cols / 2.0, Cols, cell.PositionX());
  const std::int32_t py = ImagePixel(y, agentY, Rows / 2.0, Rows, cell.PositionY());
  return GridDistance(px, py, home.PositionX(), home.PositionY());
}

void TWorld::Deposit() {
  BandExtremesTaken = false;
  const double scaling = ReadDecimal(Host.E_dScaleText());
  if (Agents.empty()) return;
  // A negative scaling fails at the first cell with a distance, which only the
  // direct order reaches with the same cells changed before it.
  if (DepositSettings.Direct || !(scaling >= 0.0)) {
    DepositDirectly(scaling);
    return;
  }
  PrepareDepositTables(scaling);
  DepositFromTables();
}

void TWorld::PrepareDepositTables(double scaling) {
  DepositTables.MeasureOffsets(Cols, Rows, CellSize, [this](std::int32_t x, std::int32_t y) {
    return CellDistance(x, y, 0, 0);
  });
  DepositTables.ScaleGrowth(scaling);
}

std::optional<double> TWorld::OnePassScaling() const {
  if (!Lanes || Threads != 1 || Agents.empty() || DepositSettings.Direct) return std::nullopt;
  double scaling = 0.0;
  try {
    scaling = ReadDecimal(Host.E_dScaleText());
  } catch (const ESimError&) {
    // Not lost: the passes one after the other raise it again once Diffuse is done.
    return std::nullopt;
  }
  if (!(scaling >= 0.0)) return std::nullopt;
  return scaling;
}

bool TWorld::DiffuseAndDepositInOnePass(double strength) {
  const std::optional<double> scaling = OnePassScaling();
  if (!scaling) return false;
  PrepareDepositTables(*scaling);
  BandExtremesTaken = false;
  DepositScratch.resize(1);
  DepositScratch.front().Values.resize(static_cast<std::size_t>(Cols) + kLanePadding);
  BandExtremes.assign(1, {kGlobalMaxStart, kGlobalMinStart});
  Undeposited.resize(Cells.Flat().size());
  const TDiffusionBoundaries boundaries(Cells, 1);
  TLaneDiffusionPass diffusion(Cells, boundaries, strength, 0, Rows);
  for (std::int32_t y = 0; y < Rows; ++y) DiffuseAndDepositRow(y, diffusion);
  // The marks change nothing the pass computes.
  for (const TAgent& agent : Agents) Cells[agent.GridX][agent.GridY].Visited = 1;
  BandExtremesTaken = true;
  return true;
}

void TWorld::DiffuseAndDepositRow(std::int32_t y, TLaneDiffusionPass& diffusion) {
  TDepositScratch& scratch = DepositScratch.front();
  std::int32_t x = 0;
  try {
    diffusion.NextRow(scratch.Values.data(), x);
  } catch (const ESimError&) {
    TakeBackDeposits(y, scratch.Values.data(), x);
    throw;
  }
  TCell* row = Cells.Row(y);
  const auto cols = static_cast<std::size_t>(Cols);
  TUndeposited* undeposited = Undeposited.data() + static_cast<std::size_t>(y) * cols;
  for (std::size_t i = 0; i < cols; ++i) undeposited[i] = {scratch.Values[i], row[i].Distance};
  auto& [max, min] = BandExtremes.front();
  DepositTables.AddGrowthToRow(row, y, Agents, scratch, Lanes,
                               [&max, &min](std::span<const double> values) {
                                 TakeExtremes(values, max, min);
                               });
}

void TWorld::TakeBackDeposits(std::int32_t y, const double* values, std::int32_t x) {
  const auto cols = static_cast<std::size_t>(Cols);
  const std::size_t deposited = static_cast<std::size_t>(y) * cols;
  for (std::size_t i = 0; i < deposited; ++i) {
    TCell& cell = Cells.Flat()[i];
    cell.Value = Undeposited[i].Value;
    cell.Distance = Undeposited[i].Distance;
  }
  TCell* row = Cells.Row(y);
  for (std::int32_t i = 0; i < x; ++i) row[i].Value = values[i];
}

void TWorld::DepositDirectly(double scaling) {
  for (const TAgent& agent : Agents) {
    Cells[agent.GridX][agent.GridY].Visited = 1;
    for (std::int32_t y = 0; y < Rows; ++y) {
      for (std::int32_t x = 0; x < Cols; ++x) {
        TCell& cell = Cells[x][y];
        cell.Distance = CellDistance(x, y, agent.GridX, agent.GridY);
        cell.Value = StoreDouble(cell.Value + Growth(cell.Distance, scaling));
      }
    }
  }
}

void TWorld::DepositFromTables() {
  for (const TAgent& agent : Agents) Cells[agent.GridX][agent.GridY].Visited = 1;
  const auto bands = static_cast<std::size_t>(BandCount(Rows, Threads));
  DepositScratch.resize(bands);
  BandExtremes.resize(bands);
  // Each cell's sums are independent of every other cell's, so bands of rows can
  // run at the same time and still give every value bit for bit. Each row's
  // extremes are taken as it is done, as FindExtremes would take them in row order.
  ForEachBand(Rows, Threads, [this](std::int32_t first, std::int32_t end, std::int32_t band) {
    auto& [max, min] = BandExtremes[static_cast<std::size_t>(band)];
    max = kGlobalMaxStart;
    min = kGlobalMinStart;
    DepositTables.AddGrowth(Cells, Agents, first, end,
                            DepositScratch[static_cast<std::size_t>(band)], Lanes,
                            [&max, &min](std::span<const double> values) {
                              TakeExtremes(values, max, min);
                            });
  });
  BandExtremesTaken = true;
}


void TWorld::FindExtremes() {
  BandExtremes.resize(static_cast<std::size_t>(BandCount(Rows, Threads)));
  ForEachBand(Rows, Threads, [this](std::int32_t first, std::int32_t end, std::int32_t band) {
    auto& [max, min] = BandExtremes[static_cast<std::size_t>(band)];
    max = kGlobalMaxStart;
    min = kGlobalMinStart;
    TakeExtremes(std::span<const TCell>(RowsOf(Cells, first, end)), max, min);
  });
  CombineBandExtremes();
}

void TWorld::CombineBandExtremes() {
  GlobalMax = kGlobalMaxStart;
  GlobalMin = kGlobalMinStart;
  for (const auto& [max, min] : BandExtremes) {
    if (!(GlobalMax >= max)) GlobalMax = max;
    if (GlobalMin > min) GlobalMin = min;
  }
}

TWorld::TMinParts TWorld::SplitMin(Extended min) const {
  const double hi = static_cast<double>(min);
  const double lo = static_cast<double>(min - hi);
  // The lanes take the minimum as two doubles: only where they hold it exactly.
  const bool exact = Lanes && std::isfinite(hi) && Extended{hi} + lo == min;
  return {hi, lo, exact};
}

void TWorld::LevelRow(std::int32_t y, std::int32_t& x, double scale, const TMinParts& min,
                      TLevelScratch& scratch) {
  TCell* cells = Cells.Row(y);
  const auto count = static_cast<std::size_t>(Cols);
  scratch.Accepted.assign(count + kLanePadding, 0);
  if (min.Lanes) {
    scratch.Values.resize(count + kLanePadding);
    scratch.Shifted.resize(count + kLanePadding);
    scratch.Ts.resize(count + kLanePadding);
    for (std::size_t i = 0; i < count; ++i) scratch.Values[i] = cells[i].Value;
    LevelLanes(scratch.Values.data(), Cols, min.Hi, min.Lo, scale, scratch.Shifted.data(),
               scratch.Ts.data(), scratch.Accepted.data());
  }
  const bool audit = min.Lanes && LaneAuditOn();
  TLaneCounts counts;
  // The extremes copied as bytes: the same bits as an x87 load and store, at a
  // fraction of their cost. Taken into byte arrays once, so that no cell waits
  // on a 16-byte load of what an x87 store has just written.
  std::array<unsigned char, sizeof(Extended)> max{};
  std::array<unsigned char, sizeof(Extended)> least{};
  std::memcpy(max.data(), &GlobalMax, sizeof(Extended));
  std::memcpy(least.data(), &GlobalMin, sizeof(Extended));
  auto setExtremes = [max, least](TCell& cell) {
    std::memcpy(&cell.MaxValue, max.data(), max.size());
    std::memcpy(&cell.MinValue, least.data(), least.size());
  };
  const std::uint8_t* accepted = scratch.Accepted.data();
  // The column at work is told through x only where a cell may fail.
  for (std::int32_t column = x; column < Cols;) {
    // The lanes proved from column on, then the first cell they leave to UpdateLevel.
    const std::int32_t end = NextRejected(accepted, column, Cols);
    for (; column < end; ++column) {
      TCell& cell = cells[column];
      setExtremes(cell);
      const auto i = static_cast<std::size_t>(column);
      const double shifted = scratch.Shifted[i];
      const std::int32_t levelOfT = 255 - static_cast<std::int32_t>(scratch.Ts[i]);
      if (audit) AuditLevel(cell, scale, shifted, levelOfT, counts);
      cell.Value = shifted;
      cell.Level = levelOfT;
    }
    if (column == Cols) break;
    counts.Fallbacks += min.Lanes ? 1 : 0;
    setExtremes(cells[column]);
    std::optional<double> shared = scale;
    x = column;
    cells[column].UpdateLevel(shared);
    ++column;
  }
  x = Cols;
  // A row that fails goes uncounted: the counts only tell how the lanes fare.
  if (audit) counts.Lanes = static_cast<std::uint64_t>(Cols);
  CountLanes(TLaneKernel::Levels, counts);
}

void TWorld::AuditLevel(const TCell& cell, double scale, double shifted, std::int32_t level,
                        TLaneCounts& counts) {
  TCell x87 = cell;
  std::optional<double> shared = scale;
  x87.UpdateLevel(shared);
  ++counts.Audited;
  const bool same =
      std::bit_cast<std::uint64_t>(x87.Value) == std::bit_cast<std::uint64_t>(shifted) &&
      x87.Level == level;
  counts.Mismatches += same ? 0 : 1;
}

void TWorld::LevelCells(std::size_t& levelled, std::size_t& painted) {
  levelled = 0;
  painted = 0;
  if (Cells.Empty()) return;
  // Every cell gets the same extremes, so they share one level scale, which the
  // first cell works out, failing there if it cannot be had.
  std::optional<double> scale;
  TCell& first = Cells.Flat().front();
  first.MaxValue = GlobalMax;
  first.MinValue = GlobalMin;
  first.UpdateLevel(scale);
  levelled = 1;
  const TMinParts minParts = SplitMin(GlobalMin);
  // On one thread each row is painted while its cells are in the cache.
  const bool paintRows = Painting && BandCount(Rows, Threads) == 1;
  auto level = [this, &scale, &levelled, &painted, &minParts, paintRows](std::int32_t firstRow,
                                                                          std::int32_t endRow) {
    TLevelScratch scratch;
    for (std::int32_t y = firstRow; y < endRow; ++y) {
      std::int32_t x = y == 0 ? 1 : 0;
      try {
        LevelRow(y, x, *scale, minParts, scratch);
      } catch (const ESimError&) {
        // Only a plain pass in row order fails (ForEachBandInRowOrder).
        levelled = static_cast<std::size_t>(y) * Cols + static_cast<std::size_t>(x);
        throw;
      }
      if (paintRows) {
        PaintCells(std::span(Cells.Row(y), static_cast<std::size_t>(Cols)), *CellLayer);
        painted = static_cast<std::size_t>(y + 1) * Cols;
      }
    }
  };
  ForEachBandInRowOrder(
      Rows, Threads,
      [this, &scale](std::int32_t firstRow, std::int32_t endRow) {
        return LevelsMightFail(RowsOf(Cells, firstRow, endRow), GlobalMin, *scale);
      },
      level);
  levelled = Cells.Flat().size();
}

void TWorld::Render() {
  if (Painting) ClearAgentLayer();
  std::size_t levelled = 0;
  std::size_t painted = 0;
  const std::span<const TCell> cells(Cells.Flat());
  try {
    LevelCells(levelled, painted);
  } catch (const ESimError&) {
    // The cells levelled before the failure are painted, as a pass that paints
    // each cell right after its level leaves them.
    if (Painting) PaintCells(cells.subspan(painted, levelled - painted), *CellLayer);
    throw;
  }
  if (!Painting) return;
  PaintCells(cells.subspan(painted), *CellLayer);
  DrawAgents();
}

void TWorld::PaintWorld() {
  ClearAgentLayer();
  PaintCells(Cells.Flat(), *CellLayer);
  DrawAgents();
}

void TWorld::ClearAgentLayer() {
  AgentLayer->SetBrushColor(clWhite);
  AgentLayer->SetPenColor(clWhite);
  AgentLayer->Rectangle(0, 0, Host.ZeichenPanelWidth(), Host.ZeichenPanelHeight());
}

void TWorld::DrawAgents() {
  const std::size_t count = Agents.size();
  for (std::size_t i = 0; i < count; ++i) Agents[i].Draw(*AgentLayer);
}

void TWorld::MoveAgents() {
  const std::int32_t threshold = Host.TrB_threshPosition();
  const std::int32_t wiggle = Host.SB_wigglePosition();
  // With neither button selected no mode applies, and the agents turn at random.
  const std::int32_t mode =
      Host.rb_ruletteChecked() ? smRoulette : (Host.rb_hillChecked() ? smHillClimb : 0);
  const std::int32_t count = static_cast<std::int32_t>(Agents.size());
  MoveCounts = {};
  for (std::int32_t index = 0; index < count; ++index) {
    TAgent& agent = Agents[static_cast<std::size_t>(index)];
    Sense(index);
    agent.ChangeHeading(threshold, wiggle, mode, Random);
    if (agent.SensedTooWeak()) ++MoveCounts.RandomTurns;
    std::int32_t x = agent.GridX + agent.StepX;
    std::int32_t y = agent.GridY + agent.StepY;
    WrapCoords(x, y, Cols, Rows);
    if (Cells[x][y].Visited == 1) ++MoveCounts.OntoVisited;
    agent.GridX = x;
    agent.GridY = y;
    agent.SetPosX(agent.GridX * CellSize + HalfCell);
    agent.SetPosY(agent.GridY * CellSize + HalfCell);
  }
}

void TWorld::Sense(std::int32_t index) {
  const std::int32_t threshold = Host.TrB_threshPosition();
  TAgent& agent = Agents[static_cast<std::size_t>(index)];
  SectorDirections(agent.Heading, threshold, agent.Directions);
  agent.SenseSum = 0.0;
  const double noiseStrength = ReadDecimal(Host.E_noiseText());
  const std::size_t n = agent.Directions.size();
  Samples.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    const double noise = StoreDouble((Random.RandomReal() - 0.5L) * noiseStrength);
    std::int32_t x = agent.GridX + agent.Directions[j].DX;
    std::int32_t y = agent.GridY + agent.Directions[j].DY;
    WrapCoords(x, y, Cols, Rows);
    const double v = Cells[x][y].Value;
    Samples[j] = StoreDouble(Extended{v} + noise);
    agent.SenseSum = StoreDouble((Extended{agent.SenseSum} + v) + noise);
  }
  agent.Shares.assign(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    agent.Shares[j] = StoreDouble(Divide(Samples[j], agent.SenseSum) * 100.0L);
  }
}

}  // namespace trevolin
