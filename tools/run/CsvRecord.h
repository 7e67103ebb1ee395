// The numbers of a run, one CSV row per completed step: the field's extremes, how
// much of the grid the agents have visited, and what their move phase did.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "Arithmetic.h"
#include "OutputFile.h"
#include "World.h"

namespace trevolin {

// What the world looks like after one completed step.
struct TStepNumbers {
  std::int32_t Step = 0;
  Extended GlobalMin = 0.0L;
  Extended GlobalMax = 0.0L;
  std::int64_t VisitedCells = 0;  // cells an agent has stood on
  double VisitedFraction = 0.0;   // of all cells
  TMoveCounts Moves;
};

TStepNumbers StepNumbers(const TWorld& world);

class TCsvRecord {
 public:
  // Creates path and writes the header row; raises EFileError.
  TCsvRecord(const std::string& path, TPlacement placement);
  // The row of one completed step; raises EFileError.
  void AddStep(const TStepNumbers& numbers);
  // Writes the rows still buffered and closes the file; raises EFileError.
  void Close();

  static constexpr const char* kHeader =
      "step,GlobalMin,GlobalMax,visited_cells,visited_fraction,random_turns,onto_visited";

 private:
  TOutputFile File;
};

// The shortest text that reads back as exactly x, whatever the locale.
template <class T>
std::string ExactText(T x) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

}  // namespace trevolin
