#include "WorldState.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "Measures.h"
#include "PixelCanvas.h"
#include "RandomGenerator.h"
#include "World.h"

namespace trevolin {

static_assert(std::endian::native == std::endian::little,
              "the state's numbers lie in a little-endian machine's order");

// The fields of the world's plain records, found by the coder by name.
template <class TSelf, class TCoder>
void Fields(TSelf& direction, TCoder& code) requires std::is_same_v<std::remove_const_t<TSelf>, TDirection> {
  code(direction.DX);
  code(direction.DY);
}

template <class TSelf, class TCoder>
void Fields(TSelf& agent, TCoder& code) requires std::is_same_v<std::remove_const_t<TSelf>, TAgent> {
  code(agent.GridX);
  code(agent.GridY);
  code(agent.PosX);
  code(agent.PosY);
  code(agent.Radius);
  code(agent.Heading);
  code(agent.StepX);
  code(agent.StepY);
  code(agent.Directions);
  code(agent.Shares);
  code(agent.SenseSum);
}

namespace {

// The pixels of both layers, so that a kept world shows the picture of its last
// painted step, agents where they were painted; none for layers that keep no
// pixels in memory, which are painted anew.
struct TLayerPixels {
  std::vector<std::uint32_t> Cells, Agents;
};

TPixelCanvas* PixelsOf(const std::unique_ptr<TCanvas>& layer) {
  return dynamic_cast<TPixelCanvas*>(layer.get());
}

std::vector<std::uint32_t> PixelsOfLayer(const std::unique_ptr<TCanvas>& layer) {
  TPixelCanvas* canvas = PixelsOf(layer);
  if (!canvas) return {};
  const TPixels pixels = canvas->Pixels();
  return {pixels.Bits, pixels.Bits + static_cast<std::ptrdiff_t>(pixels.Width) * pixels.Height};
}

// Puts kept pixels into layer; false where they do not fit it.
bool RestorePixels(const std::vector<std::uint32_t>& kept, const std::unique_ptr<TCanvas>& layer) {
  TPixelCanvas* canvas = PixelsOf(layer);
  if (!canvas) return false;
  const TPixels pixels = canvas->Pixels();
  if (kept.size() != static_cast<std::size_t>(pixels.Width) * static_cast<std::size_t>(pixels.Height)) {
    return false;
  }
  std::copy(kept.begin(), kept.end(), pixels.Bits);
  return true;
}

// Everything a world keeps from one step to the next. The layers are not kept:
// they are painted anew from the cells and agents. Threads, Lanes and Painting
// are the running program's choice and change no number of a step.
template <class TWorldOf, class TRandomOf, class TRecorderOf, class TCoder>
void StateFields(TWorldOf& world, TRandomOf& random, TRecorderOf& recorder,
                 TLayerPixels& layers, TCoder& code) {
  code(world.CellSize);
  code(world.HalfCell);
  code(world.Cols);
  code(world.Rows);
  code(world.StepCount);
  code(world.GlobalMax);
  code(world.GlobalMin);
  code(world.Agents);
  code(world.Cells);
  code(world.MoveCounts.RandomTurns);
  code(world.MoveCounts.OntoVisited);
  code(world.VisitTally.Visits);
  code(world.VisitTally.NewCells);
  code(world.VisitTally.Revisits);
  code(world.VisitTally.RevisitGaps);
  code(random);
  code(recorder);
  code(layers.Cells);
  code(layers.Agents);
}

// Agents on the grid, headed as a step leaves them: 0..360 degrees.
bool AgentsInPlace(const TWorld& world) {
  for (const TAgent& agent : world.Agents) {
    if (agent.GridX < 0 || agent.GridX >= world.Cols || agent.GridY < 0 ||
        agent.GridY >= world.Rows || agent.Heading < 0 || agent.Heading > 360) {
      return false;
    }
  }
  return true;
}

// Whether the fields read make one world: a grid of its size, agents on it and
// counts of its cells.
bool Consistent(const TWorld& world, const TMeasureRecorder& recorder) {
  return world.Cols >= 1 && world.Rows >= 1 && world.CellSize >= 1 && world.StepCount >= 0 &&
         world.Cells.Whole() && world.Cells.Cols() == world.Cols &&
         world.Cells.Rows() == world.Rows && AgentsInPlace(world) &&
         recorder.Fits(world.Agents.size(), world.Cells.Count());
}

}  // namespace

std::string SaveWorldState(const TWorld& world, const TRandomGenerator& random,
                           const TMeasureRecorder& recorder) {
  TStateWriter write;
  TLayerPixels layers{PixelsOfLayer(world.CellLayer), PixelsOfLayer(world.AgentLayer)};
  StateFields(world, random, recorder, layers, write);
  return write.Bytes();
}

void LoadWorldState(std::string_view bytes, TWorld& world, TRandomGenerator& random,
                    TMeasureRecorder& recorder) {
  TStateReader read(bytes);
  TLayerPixels layers;
  StateFields(world, random, recorder, layers, read);
  if (!read.AtEnd()) throw EStateError("the state goes on after its last field");
  if (!Consistent(world, recorder)) throw EStateError("the state's fields do not make one world");
  world.Limbo.Resize(world.Cols, world.Rows);
  world.CreateLayers();
  if (!RestorePixels(layers.Cells, world.CellLayer) || !RestorePixels(layers.Agents, world.AgentLayer)) {
    world.PaintWorld();
  }
}

}  // namespace trevolin
