/*
 * Turns a world's state into the numbers of one step and appends them as a CSV row to a file whose
 * header the constructor has already written.
 */
#include "CsvRecord.h"

#include "Measures.h"

namespace trevolin {

TStepNumbers StepNumbers(const TWorld& world) {
  const std::int64_t visited = VisitedCells(world);
  const std::size_t cells = world.Cells.Flat().size();
  return {world.StepCount,
          world.GlobalMin,
          world.GlobalMax,
          visited,
          static_cast<double>(visited) / static_cast<double>(cells),
          world.MoveCounts};
}

TCsvRecord::TCsvRecord(const std::string& path, TPlacement placement) : File(path, placement) {
  File.Write(std::string(kHeader) + "\n");
}

void TCsvRecord::AddStep(const TStepNumbers& n) {
  // The fields follow the order of kHeader, which lists the names separately, so a change to one
  // needs the same change to the other.
  File.Write(std::to_string(n.Step) + ',' + ExactText(n.GlobalMin) + ',' +
             ExactText(n.GlobalMax) + ',' + std::to_string(n.VisitedCells) + ',' +
             ExactText(n.VisitedFraction) + ',' + std::to_string(n.Moves.RandomTurns) + ',' +
             std::to_string(n.Moves.OntoVisited) + '\n');
}

void TCsvRecord::Close() { File.Close(); }

}  // namespace trevolin
