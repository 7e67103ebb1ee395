/*
 * Writes a header on construction and a row per AddStep call, testing the stream after each so
 * that a failed write surfaces as EFileError.
 */
#include "CsvRecord.h"

#include <algorithm>
#include <charconv>

#include "FileError.h"

namespace trevolin {

namespace {

// The shortest text that reads back as exactly x, whatever the locale.
template <class T>
std::string Exact(T x) {
  // The shortest form of a double takes at most 24 characters, so the buffer suffices.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

}  // namespace

// Scans the whole grid on each call, so its cost grows with the number of cells.
std::int64_t VisitedCells(const TWorld& world) {
  const auto& cells = world.Cells.Flat();
  return std::count_if(cells.begin(), cells.end(),
                       [](const TCell& cell) { return cell.Visited == 1; });
}

// Binary mode keeps each line end a single '\n' on every platform.
TCsvRecord::TCsvRecord(const std::string& path) : Path(path), File(path, std::ios::binary) {
  File << kHeader << '\n';
  CheckWritten();
}

void TCsvRecord::AddStep(const TWorld& world) {
  const std::int64_t visited = VisitedCells(world);
  // Dividing as integers would give 0 until the whole grid was visited.
  const double fraction = static_cast<double>(visited) / static_cast<double>(world.Cells.Flat().size());
  File << world.StepCount << ',' << Exact(world.GlobalMin) << ',' << Exact(world.GlobalMax) << ','
       << visited << ',' << Exact(fraction) << ',' << world.MoveCounts.RandomTurns << ','
       << world.MoveCounts.OntoVisited << '\n';
  CheckWritten();
}

void TCsvRecord::CheckWritten() {
  if (!File) throw EFileError("cannot write '" + Path + "'");
}

}  // namespace trevolin
