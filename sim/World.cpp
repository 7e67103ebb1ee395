#include "World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Errors.h"
#include "ExactLanes.h"
#include "ExtendedBits.h"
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
  HalfCell = Round(CellSize / Extended{2.0});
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
  VisitTally = {};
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
  Cells.Resize(Cols, Rows);
  Cells.SetGeometry(CellSize, HalfCell);
  ResetCells();
}

void TWorld::ResetCells() {
  Random.Randomize();
  for (TCellRef cell : Cells.Flat()) {
    cell.Level = 255;
    cell.MaxValue = 1.0;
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

// The first value among values equal to value, one of them: equal doubles are
// the same bits but for the zeros' signs.
double FirstEqual(std::span<const double> values, double value) {
  if (value != 0.0) return value;
  return *std::find(values.begin(), values.end(), 0.0);
}

// The extremes a single pass would find over values, starting from max and min,
// replacing an extreme only by a value strictly beyond it, so that of equal
// values the first stays: bands passed through in row order give what one pass
// over all their rows gives. Done on doubles, which is the same: a double beyond
// an extreme is beyond it in extended too.
void TakeExtremes(std::span<const double> values, Extended& max, Extended& min) {
  if (values.empty()) return;
  double highest = values.front();
  double lowest = highest;
  RowExtremes(values.data(), static_cast<std::int32_t>(values.size()), highest, lowest);
  if (!(max >= highest)) max = FirstEqual(values, highest);
  if (min > lowest) min = FirstEqual(values, lowest);
}

// The values of rows first..end-1.
std::span<const double> ValuesOf(const TCellList& cells, std::int32_t first, std::int32_t end) {
  return {cells.ValueRow(first), static_cast<std::size_t>(end - first) * cells.Cols()};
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
  const std::int32_t px = ImagePixel(x, agentX, Cols / 2.0, Cols, Cells.PositionX(x));
  const std::int32_t py = ImagePixel(y, agentY, Rows / 2.0, Rows, Cells.PositionY(y));
  return GridDistance(px, py, Cells.PositionX(agentX), Cells.PositionY(agentY));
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
  const TDiffusionBoundaries boundaries(Cells, 1);
  TLaneDiffusionPass diffusion(Cells, boundaries, strength, 0, Rows);
  // Only a pass that might fail needs what the rows held before their deposits.
  const bool keepUndeposited = diffusion.MightOverflow();
  if (keepUndeposited) {
    UndepositedValues.resize(Cells.Count());
    UndepositedDistances.resize(Cells.Count());
  }
  for (std::int32_t y = 0; y < Rows; ++y) DiffuseAndDepositRow(y, diffusion, keepUndeposited);
  // The marks change nothing the pass computes.
  MarkAgentCells();
  BandExtremesTaken = true;
  return true;
}

void TWorld::DiffuseAndDepositRow(std::int32_t y, TLaneDiffusionPass& diffusion,
                                  bool keepUndeposited) {
  TDepositScratch& scratch = DepositScratch.front();
  std::int32_t x = 0;
  try {
    diffusion.NextRow(scratch.Values.data(), x);
  } catch (const ESimError&) {
    TakeBackDeposits(y, scratch.Values.data(), x);
    throw;
  }
  if (keepUndeposited) {
    const std::size_t first = Cells.IndexOf(0, y);
    const auto cols = static_cast<std::size_t>(Cols);
    std::memcpy(UndepositedValues.data() + first, scratch.Values.data(), cols * sizeof(double));
    std::memcpy(UndepositedDistances.data() + first, Cells.Distances() + first,
                cols * sizeof(std::int32_t));
  }
  auto& extremes = BandExtremes.front();
  DepositTables.AddGrowthToRow(Cells, y, Agents, scratch, Lanes,
                               [&extremes](std::span<const double> values) {
                                 TakeExtremes(values, extremes.first, extremes.second);
                               });
}

void TWorld::TakeBackDeposits(std::int32_t y, const double* values, std::int32_t x) {
  const std::size_t deposited = Cells.IndexOf(0, y);
  std::memcpy(Cells.Values(), UndepositedValues.data(), deposited * sizeof(double));
  std::memcpy(Cells.Distances(), UndepositedDistances.data(), deposited * sizeof(std::int32_t));
  std::memcpy(Cells.ValueRow(y), values, static_cast<std::size_t>(x) * sizeof(double));
}

void TWorld::DepositDirectly(double scaling) {
  for (std::size_t index = 0; index < Agents.size(); ++index) {
    const TAgent& agent = Agents[index];
    MarkAgentCell(index);
    for (std::int32_t y = 0; y < Rows; ++y) {
      for (std::int32_t x = 0; x < Cols; ++x) {
        const std::size_t i = Cells.IndexOf(x, y);
        std::int32_t& distance = Cells.Distances()[i];
        double& value = Cells.Values()[i];
        distance = CellDistance(x, y, agent.GridX, agent.GridY);
        value = StoreDouble(value + Growth(distance, scaling));
      }
    }
  }
}

void TWorld::MarkAgentCells() {
  for (std::size_t index = 0; index < Agents.size(); ++index) MarkAgentCell(index);
}

void TWorld::MarkAgentCell(std::size_t index) {
  const TAgent& agent = Agents[index];
  // The visit belongs to the step under way, the one StepCount counts once it completes.
  MarkVisit(Cells, Cells.IndexOf(agent.GridX, agent.GridY), static_cast<std::int32_t>(index),
            StepCount + 1, VisitTally);
}

void TWorld::DepositFromTables() {
  MarkAgentCells();
  const auto bands = static_cast<std::size_t>(BandCount(Rows, Threads));
  DepositScratch.resize(bands);
  BandExtremes.resize(bands);
  // Each cell's sums are independent of every other cell's, so bands of rows can
  // run at the same time and still give every value bit for bit. Each row's
  // extremes are taken as it is done, as FindExtremes would take them in row order.
  ForEachBand(Rows, Threads, [this](std::int32_t first, std::int32_t end, std::int32_t band) {
    auto& extremes = BandExtremes[static_cast<std::size_t>(band)];
    extremes = {kGlobalMaxStart, kGlobalMinStart};
    DepositTables.AddGrowth(Cells, Agents, first, end,
                            DepositScratch[static_cast<std::size_t>(band)], Lanes,
                            [&extremes](std::span<const double> values) {
                              TakeExtremes(values, extremes.first, extremes.second);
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
    TakeExtremes(ValuesOf(Cells, first, end), max, min);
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
  return {hi, lo, exact, false};
}

void TWorld::LevelRow(std::int32_t y, std::int32_t& x, double scale, const TMinParts& min,
                      TLevelScratch& scratch) {
  if (min.InPlace) {
    LevelRowInPlace(y, x, scale, min, scratch);
    return;
  }
  double* values = Cells.ValueRow(y);
  std::int32_t* levels = Cells.Levels() + Cells.IndexOf(0, y);
  const auto count = static_cast<std::size_t>(Cols);
  scratch.Accepted.assign(count + kLanePadding, 0);
  if (min.Lanes) {
    scratch.Shifted.resize(count + kLanePadding);
    scratch.Wholes.resize(count + kLanePadding);
    // The values past the row, read by its last vector, are the next row's or the
    // grid's padding.
    LevelLanes(values, Cols, min.Hi, min.Lo, scale, scratch.Shifted.data(), scratch.Wholes.data(),
               scratch.Accepted.data());
  }
  const bool audit = min.Lanes && LaneAuditOn();
  TLaneCounts counts;
  const std::uint8_t* accepted = scratch.Accepted.data();
  // The column at work is told through x only where a cell may fail.
  for (std::int32_t column = x; column < Cols;) {
    // The lanes proved from column on, then the first cell they leave to UpdateLevel.
    const std::int32_t end = NextRejected(accepted, column, Cols);
    const auto from = static_cast<std::size_t>(column);
    const auto proved = static_cast<std::size_t>(end - column);
    for (std::size_t i = from; i < from + proved; ++i) {
      levels[i] = 255 - static_cast<std::int32_t>(scratch.Wholes[i]);
      if (audit) AuditLevel(values[i], scale, scratch.Shifted[i], levels[i], counts);
    }
    // Off the lanes nothing is proved, and the scratch rows are empty.
    if (proved > 0) std::memcpy(values + from, &scratch.Shifted[from], proved * sizeof(double));
    column = end;
    if (column == Cols) break;
    counts.Fallbacks += min.Lanes ? 1 : 0;
    std::optional<double> shared = scale;
    x = column;
    UpdateLevelOf(values[column], levels[column], GlobalMax, GlobalMin, shared);
    ++column;
  }
  x = Cols;
  // A row that fails goes uncounted: the counts only tell how the lanes fare.
  if (audit) counts.Lanes = static_cast<std::uint64_t>(Cols);
  CountLanes(TLaneKernel::Levels, counts);
}

void TWorld::LevelRowInPlace(std::int32_t y, std::int32_t& x, double scale,
                             const TMinParts& min, TLevelScratch& scratch) {
  double* values = Cells.ValueRow(y) + x;
  std::int32_t* levels = Cells.Levels() + Cells.IndexOf(x, y);
  const std::int32_t count = Cols - x;
  const auto size = static_cast<std::size_t>(count);
  scratch.Accepted.resize(size);
  const bool audit = LaneAuditOn();
  // The values as they were, for the audit's Extended evaluation.
  if (audit) scratch.Shifted.assign(values, values + size);
  LevelLanesInPlace(values, levels, count, min.Hi, min.Lo, scale, scratch.Accepted.data());
  TLaneCounts counts;
  const std::uint8_t* accepted = scratch.Accepted.data();
  for (std::int32_t i = NextRejected(accepted, 0, count); i < count;
       i = NextRejected(accepted, i + 1, count)) {
    ++counts.Fallbacks;
    std::optional<double> shared = scale;
    UpdateLevelOf(values[i], levels[i], GlobalMax, GlobalMin, shared);
  }
  for (std::size_t i = 0; audit && i < size; ++i) {
    if (accepted[i] == 1) AuditLevel(scratch.Shifted[i], scale, values[i], levels[i], counts);
  }
  x = Cols;
  if (audit) counts.Lanes = size;
  CountLanes(TLaneKernel::Levels, counts);
}

void TWorld::AuditLevel(double before, double scale, double shifted, std::int32_t level,
                        TLaneCounts& counts) const {
  double extendedValue = before;
  std::int32_t extendedLevel = 0;
  std::optional<double> shared = scale;
  UpdateLevelOf(extendedValue, extendedLevel, GlobalMax, GlobalMin, shared);
  ++counts.Audited;
  const bool same =
      BitCast<std::uint64_t>(extendedValue) == BitCast<std::uint64_t>(shifted) &&
      extendedLevel == level;
  counts.Mismatches += same ? 0 : 1;
}

void TWorld::LevelCells(std::size_t& levelled, std::size_t& painted) {
  levelled = 0;
  painted = 0;
  if (Cells.Empty()) return;
  try {
    LevelCellsInOrder(levelled, painted);
  } catch (const ESimError&) {
    // The extremes were copied into every cell levelled and into the one that failed.
    CopyExtremesIntoCells(levelled + 1);
    throw;
  }
  CopyExtremesIntoCells(Cells.Count());
}

void TWorld::CopyExtremesIntoCells(std::size_t count) {
  Cells.MaxValues().Fill(GlobalMax, count);
  Cells.MinValues().Fill(GlobalMin, count);
}

void TWorld::LevelCellsInOrder(std::size_t& levelled, std::size_t& painted) {
  // Every cell gets the same extremes, so they share one level scale, which the
  // first cell works out, failing there if it cannot be had.
  std::optional<double> scale;
  UpdateLevelOf(Cells.Values()[0], Cells.Levels()[0], GlobalMax, GlobalMin, scale);
  levelled = 1;
  TMinParts minParts = SplitMin(GlobalMin);
  // Where no cell can fail, none can be left unlevelled after one that fails, and
  // the lanes level the cells in place. Every value lies between the extremes.
  minParts.InPlace = minParts.Lanes && !LevelsMightFail(GlobalMin, GlobalMax, GlobalMin, *scale);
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
        levelled = Cells.IndexOf(x, y);
        throw;
      }
      if (paintRows) {
        PaintCells(Cells, Cells.IndexOf(0, y), Cells.IndexOf(0, y + 1), *CellLayer);
        painted = Cells.IndexOf(0, y + 1);
      }
    }
  };
  ForEachBandInRowOrder(
      Rows, Threads,
      [this, &scale](std::int32_t firstRow, std::int32_t endRow) {
        return LevelsMightFail(ValuesOf(Cells, firstRow, endRow), GlobalMin, *scale);
      },
      level);
  levelled = Cells.Count();
}

void TWorld::Render() {
  if (Painting) ClearAgentLayer();
  std::size_t levelled = 0;
  std::size_t painted = 0;
  try {
    LevelCells(levelled, painted);
  } catch (const ESimError&) {
    // The cells levelled before the failure are painted, as a pass that paints
    // each cell right after its level leaves them.
    if (Painting) PaintCells(Cells, painted, levelled, *CellLayer);
    throw;
  }
  if (!Painting) return;
  PaintCells(Cells, painted, Cells.Count(), *CellLayer);
  DrawAgents();
}

void TWorld::PaintWorld() {
  ClearAgentLayer();
  PaintCells(Cells, 0, Cells.Count(), *CellLayer);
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
    if (Cells.Visited()[Cells.IndexOf(x, y)] == 1) ++MoveCounts.OntoVisited;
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
    const double noise = StoreDouble((Random.RandomReal() - Extended{0.5}) * noiseStrength);
    std::int32_t x = agent.GridX + agent.Directions[j].DX;
    std::int32_t y = agent.GridY + agent.Directions[j].DY;
    WrapCoords(x, y, Cols, Rows);
    const double v = Cells.Values()[Cells.IndexOf(x, y)];
    Samples[j] = StoreDouble(Extended{v} + noise);
    agent.SenseSum = StoreDouble((Extended{agent.SenseSum} + v) + noise);
  }
  agent.Shares.assign(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    agent.Shares[j] = StoreDouble(Divide(Samples[j], agent.SenseSum) * 100.0);
  }
}

}  // namespace trevolin
