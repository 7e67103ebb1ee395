// The numbers of a run, one CSV row per completed step: the field's extremes, how
// much of the grid the agents have visited, and what their move phase did.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "World.h"

namespace trevolin {

class TCsvRecord {
 public:
  // Creates path and writes the header row; raises EFileError.
  explicit TCsvRecord(const std::string& path);
  // The row of the step the world has just completed; raises EFileError.
  void AddStep(const TWorld& world);

  static constexpr const char* kHeader =
      "step,GlobalMin,GlobalMax,visited_cells,visited_fraction,random_turns,onto_visited";

 private:
  void CheckWritten();

  std::string Path;
  std::ofstream File;
};

// The number of cells an agent has stood on.
std::int64_t VisitedCells(const TWorld& world);

}  // namespace trevolin
