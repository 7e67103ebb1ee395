// The world: the grid of cells, the agents, the diffusion buffer and the two
// display layers, with setup, teardown and the step. It reads the user's
// parameters from its host at the moment it needs each and paints on the layers
// the host makes for it, so it runs the same under the window, the batch tool
// and the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Arithmetic.h"
#include "Calcer.h"
#include "Canvas.h"
#include "agenten.h"
#include "cell_P.h"

namespace trevolin {

class TRandomSource;
class TWorldHost;

// The field maximum and minimum that every FindExtremes starts from.
inline constexpr Extended kGlobalMaxStart = 0.1L;
inline constexpr Extended kGlobalMinStart = 999999999999999999.0L;

class TWorld {
 public:
  TWorld(TWorldHost& host, TRandomSource& random);

  // Grid geometry, set by SetupWorld.
  std::int32_t CellSize = 0;  // edge of a cell in pixels
  std::int32_t HalfCell = 0;  // from a cell's top-left corner to its centre
  std::int32_t Cols = 0;
  std::int32_t Rows = 0;
  std::int32_t StepCount = 0;  // steps completed since the last setup
  Extended GlobalMax = 0.0L;   // the last step's field extremes
  Extended GlobalMin = 0.0L;

  std::vector<TAgent> Agents;  // in creation order, the order of every pass
  TCellList Cells;
  TLimbo Limbo;
  std::unique_ptr<TCanvas> CellLayer;
  std::unique_ptr<TCanvas> AgentLayer;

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
  void Deposit();
  void FindExtremes();
  void Render();
  void MoveAgents();
  // Samples the sector ahead of agent index with noise.
  void Sense(std::int32_t index);

 private:
  // The pixel centre, on one axis, of grid index i seen from the agent at home:
  // the cell's own, or its periodic image when more than half the grid away.
  std::int32_t ImagePixel(std::int32_t i, std::int32_t home, double half,
                          std::int32_t count, std::int32_t own) const;
  double ReadDecimal(const std::string& text) const;

  TWorldHost& Host;
  TRandomSource& Random;
  std::vector<double> Samples;  // scratch of Sense
};

}  // namespace trevolin
