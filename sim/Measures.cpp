#include "Measures.h"

#include <algorithm>

#include "World.h"

namespace trevolin {

std::int64_t VisitedCells(const TWorld& world) {
  const std::uint8_t* visited = world.Cells.Visited();
  return std::count(visited, visited + world.Cells.Count(), std::uint8_t{1});
}

void TMeasureRecorder::CountStep(const TWorld& world) {
  const std::int64_t moves = static_cast<std::int64_t>(world.Agents.size());
  Counts.AgentSteps += moves;
  Counts.OntoVisited += world.MoveCounts.OntoVisited;
  Counts.RandomTurns += world.MoveCounts.RandomTurns;
  Counts.RunAgentSteps += moves;
  Counts.RunOntoVisited += world.MoveCounts.OntoVisited;
  Counts.RunRandomTurns += world.MoveCounts.RandomTurns;
}

TMeasures TMeasureRecorder::Sample(const TWorld& world) {
  TMeasures after;
  after.Step = world.StepCount;
  after.VisitedCells = VisitedCells(world);
  const std::size_t cells = world.Cells.Flat().size();
  after.VisitedFraction =
      cells == 0 ? 0.0 : static_cast<double>(after.VisitedCells) / static_cast<double>(cells);
  after.GlobalMin = world.GlobalMin;
  after.GlobalMax = world.GlobalMax;
  return Sample(after);
}

TMeasures TMeasureRecorder::Sample(const TMeasures& after) {
  TMeasures measures = Counts;
  measures.Step = after.Step;
  measures.VisitedCells = after.VisitedCells;
  measures.VisitedFraction = after.VisitedFraction;
  measures.GlobalMin = after.GlobalMin;
  measures.GlobalMax = after.GlobalMax;
  Counts.AgentSteps = 0;
  Counts.OntoVisited = 0;
  Counts.RandomTurns = 0;
  return measures;
}

}  // namespace trevolin
