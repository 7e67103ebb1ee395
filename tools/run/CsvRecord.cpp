#include "CsvRecord.h"

#include <algorithm>

namespace trevolin {

TStepNumbers StepNumbers(const TWorld& world) {
  const auto& cells = world.Cells.Flat();
  const std::int64_t visited = std::count_if(
      cells.begin(), cells.end(), [](const TCell& cell) { return cell.Visited == 1; });
  return {world.StepCount,
          world.GlobalMin,
          world.GlobalMax,
          visited,
          static_cast<double>(visited) / static_cast<double>(cells.size()),
          world.MoveCounts};
}

TCsvRecord::TCsvRecord(const std::string& path, TPlacement placement) : File(path, placement) {
  File.Write(std::string(kHeader) + "\n");
}

void TCsvRecord::AddStep(const TStepNumbers& n) {
  File.Write(std::to_string(n.Step) + ',' + ExactText(n.GlobalMin) + ',' +
             ExactText(n.GlobalMax) + ',' + std::to_string(n.VisitedCells) + ',' +
             ExactText(n.VisitedFraction) + ',' + std::to_string(n.Moves.RandomTurns) + ',' +
             std::to_string(n.Moves.OntoVisited) + '\n');
}

void TCsvRecord::Close() { File.Close(); }

}  // namespace trevolin
