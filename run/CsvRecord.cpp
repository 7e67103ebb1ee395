#include "CsvRecord.h"

namespace trevolin {

TCsvRecord::TCsvRecord(const std::string& path, TPlacement placement, const char* header)
    : File(path, placement) {
  File.Write(std::string(header) + "\n");
}

void TCsvRecord::Add(const std::string& row) { File.Write(row + '\n'); }

void TCsvRecord::Close() { File.Close(); }

std::string StepRow(const TMeasures& m) {
  return std::to_string(m.Step) + ',' + ExactText(m.GlobalMin) + ',' + ExactText(m.GlobalMax) +
         ',' + std::to_string(m.VisitedCells) + ',' + ExactText(m.VisitedFraction) + ',' +
         std::to_string(m.RandomTurns) + ',' + std::to_string(m.OntoVisited);
}

std::string SampleRow(const TMeasures& m) {
  return std::to_string(m.Step) + ',' + std::to_string(m.VisitedCells) + ',' +
         ExactText(m.VisitedFraction) + ',' + std::to_string(m.AgentSteps) + ',' +
         std::to_string(m.OntoVisited) + ',' + ExactText(m.ReuseShare()) + ',' +
         ExactText(m.RunReuseShare()) + ',' + std::to_string(m.RandomTurns) + ',' +
         std::to_string(m.RunRandomTurns) + ',' + ExactText(m.FieldSpread());
}

std::string ExactText(const std::optional<double>& x) { return x ? ExactText(*x) : std::string(); }

}  // namespace trevolin
