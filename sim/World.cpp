#include "World.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>

#include "Errors.h"
#include "NumberConversion.h"
#include "RandomGenerator.h"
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
  Diffuse(Cols, Rows, Limbo, strength, Cells);
  Deposit();
  FindExtremes();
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
  const double scaling = ReadDecimal(Host.E_dScaleText());
  if (Agents.empty()) return;
  // A negative scaling fails at the first cell with a distance, which only the
  // direct order reaches with the same cells changed before it.
  if (DepositSettings.Direct || !(scaling >= 0.0)) {
    DepositDirectly(scaling);
    return;
  }
  DepositTables.MeasureOffsets(Cols, Rows, CellSize, [this](std::int32_t x, std::int32_t y) {
    return CellDistance(x, y, 0, 0);
  });
  DepositTables.ScaleGrowth(scaling);
  DepositFromTables();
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

std::int32_t TWorld::DepositBands() const {
  const std::int64_t additions = static_cast<std::int64_t>(Cols) * Rows * std::ssize(Agents);
  const std::int64_t worth = std::min<std::int64_t>(
      {additions / std::max<std::int64_t>(DepositSettings.AdditionsPerThread, 1),
       DepositSettings.Cores, Rows});
  return static_cast<std::int32_t>(std::max<std::int64_t>(worth, 1));
}

void TWorld::DepositFromTables() {
  for (const TAgent& agent : Agents) Cells[agent.GridX][agent.GridY].Visited = 1;
  const std::int32_t bands = DepositBands();
  DepositRowValues.resize(static_cast<std::size_t>(bands));
  // Each cell's sums are independent of every other cell's, so bands of rows can
  // run at the same time and still give every value bit for bit.
  auto band = [this, bands](std::int32_t index) {
    DepositTables.AddGrowth(Cells, Agents, Rows * index / bands, Rows * (index + 1) / bands,
                            DepositRowValues[static_cast<std::size_t>(index)]);
  };
  std::vector<std::jthread> helpers;
  for (std::int32_t index = 1; index < bands; ++index) helpers.emplace_back(band, index);
  band(0);
}

void TWorld::FindExtremes() {
  GlobalMax = kGlobalMaxStart;
  GlobalMin = kGlobalMinStart;
  for (const TCell& cell : Cells.Flat()) {
    const Extended v = cell.Value;
    if (!(GlobalMax >= v)) GlobalMax = v;
    if (GlobalMin > v) GlobalMin = v;
  }
}

void TWorld::Render() {
  if (Painting) ClearAgentLayer();
  // Every cell gets the same extremes, so they share one level scale.
  std::optional<double> scale;
  for (TCell& cell : Cells.Flat()) {
    cell.MaxValue = GlobalMax;
    cell.MinValue = GlobalMin;
    if (Painting) {
      cell.Draw(*CellLayer, scale);
    } else {
      cell.UpdateLevel(scale);
    }
  }
  if (Painting) DrawAgents();
}

void TWorld::PaintWorld() {
  ClearAgentLayer();
  for (const TCell& cell : Cells.Flat()) cell.Paint(*CellLayer);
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
