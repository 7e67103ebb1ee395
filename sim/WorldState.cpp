#include "WorldState.h"

#include <bit>

#include "Measures.h"
#include "RandomGenerator.h"
#include "World.h"

namespace trevolin {

static_assert(std::endian::native == std::endian::little,
              "the state's numbers lie in a little-endian machine's order");
static_assert(sizeof(long double) >= kExtendedBytes, "an extended number takes 10 bytes");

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

// Everything a world keeps from one step to the next. The layers are not kept:
// they are painted anew from the cells and agents. Threads, Lanes and Painting
// are the running program's choice and change no number of a step.
template <class TWorldOf, class TRandomOf, class TRecorderOf, class TCoder>
void StateFields(TWorldOf& world, TRandomOf& random, TRecorderOf& recorder, TCoder& code) {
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
}

bool OnGrid(const TWorld& world) {
  for (const TAgent& agent : world.Agents) {
    if (agent.GridX < 0 || agent.GridX >= world.Cols || agent.GridY < 0 ||
        agent.GridY >= world.Rows) {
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
         world.Cells.Rows() == world.Rows && OnGrid(world) &&
         recorder.Fits(world.Agents.size(), world.Cells.Count());
}

}  // namespace

std::string SaveWorldState(const TWorld& world, const TRandomGenerator& random,
                           const TMeasureRecorder& recorder) {
  TStateWriter write;
  StateFields(world, random, recorder, write);
  return write.Bytes();
}

void LoadWorldState(std::string_view bytes, TWorld& world, TRandomGenerator& random,
                    TMeasureRecorder& recorder) {
  TStateReader read(bytes);
  StateFields(world, random, recorder, read);
  if (!read.AtEnd()) throw EStateError("the state goes on after its last field");
  if (!Consistent(world, recorder)) throw EStateError("the state's fields do not make one world");
  world.Limbo.Resize(world.Cols, world.Rows);
  world.CreateLayers();
  world.PaintWorld();
}

}  // namespace trevolin
