/*
 * Turns measures into CSV rows and writes them below a header that the constructor puts out first.
 * The row builders return text without a line end, which Add supplies.
 */
#include "CsvRecord.h"

#include "MeasureColumns.h"

namespace trevolin {

TCsvRecord::TCsvRecord(const std::string& path, TPlacement placement,
                       const std::string& header)
    : File(path, placement) {
  File.Write(header + "\n");
}

void TCsvRecord::Add(const std::string& row) { File.Write(row + '\n'); }

void TCsvRecord::Close() { File.Close(); }

std::string StepRow(const TMeasures& m) {
  // The order must match kStepHeader, as nothing ties a value to its column name.
  return std::to_string(m.Step) + ',' + ExactText(m.GlobalMin) + ',' + ExactText(m.GlobalMax) +
         ',' + std::to_string(m.VisitedCells) + ',' + ExactText(m.VisitedFraction) + ',' +
         std::to_string(m.RandomTurns) + ',' + std::to_string(m.OntoVisited) + ',' +
         std::to_string(m.FollowsOthers) + ',' + std::to_string(m.ReturnsOwn);
}

std::string SampleRow(const TMeasures& m) {
  std::string row;
  for (const TMeasureColumn& column : SampleColumns()) {
    // An empty row marks the first column, so that column's text must not be empty.
    if (!row.empty()) row += ',';
    row += MeasureText(column.Read(m));
  }
  return row;
}

std::string ExactText(const std::optional<double>& x) { return x ? ExactText(*x) : std::string(); }

}  // namespace trevolin
