#include "SweepRecords.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CsvRecord.h"
#include "FileError.h"

namespace trevolin {

namespace {

// The columns after the parameters, and where ReadResult finds its fields among them.
constexpr const char* kResultColumns =
    "seed,steps_completed,status,GlobalMin,GlobalMax,visited_cells,visited_fraction,"
    "random_turns,onto_visited,reuse_share";
constexpr std::size_t kResultCount = 10;
constexpr std::size_t kStatusColumn = 2;
constexpr std::size_t kVisitedFractionColumn = 6;
constexpr std::size_t kReuseShareColumn = 9;

std::string NumberedName(std::int64_t run, const char* extension) {
  std::string number = std::to_string(run);
  if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
  return "run-" + number + extension;
}

std::string InFolder(const std::string& dir, const char* folder, const std::string& name) {
  return (std::filesystem::path(dir) / folder / name).string();
}

// A field as CSV needs it: quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::vector<std::string> CsvFields(const std::string& row) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::optional<double> Number(const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string Header() {
  std::string header = "run";
  for (const TRunOption& option : RunOptions()) header += "," + ColumnName(option);
  return header + "," + kResultColumns;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The run a table row or record line is of.
std::int64_t RunOf(const std::string& line, const std::string& path) {
  std::int64_t run = -1;
  const std::size_t comma = line.find(',');
  const auto [end, error] = std::from_chars(line.data(), line.data() + comma, run);
  if (comma == std::string::npos || error != std::errc() || end != line.data() + comma || run < 0) {
    throw EFileError("'" + path + "' holds a row that is no run's: '" + line + "'");
  }
  return run;
}

// Mean, standard deviation (of a sample, over n - 1), least and greatest of
// values, as four CSV fields; empty where there are too few values.
std::string Statistics(const std::vector<double>& values) {
  if (values.empty()) return ",,,";
  double sum = 0.0;
  double least = values.front();
  double greatest = values.front();
  for (const double v : values) {
    sum += v;
    least = std::min(least, v);
    greatest = std::max(greatest, v);
  }
  const double mean = sum / static_cast<double>(values.size());
  std::string deviation;
  if (values.size() > 1) {
    double squares = 0.0;
    for (const double v : values) squares += (v - mean) * (v - mean);
    deviation = ExactText(std::sqrt(squares / static_cast<double>(values.size() - 1)));
  }
  return ExactText(mean) + "," + deviation + "," + ExactText(least) + "," + ExactText(greatest);
}

}  // namespace

std::string PicturePath(const std::string& dir, std::int64_t run) {
  return InFolder(dir, "pictures", NumberedName(run, ".png"));
}

std::string StepCsvPath(const std::string& dir, std::int64_t run) {
  return InFolder(dir, "runs", NumberedName(run, ".csv"));
}

std::string RecordsDir(const std::string& dir) {
  return (std::filesystem::path(dir) / "records").string();
}

std::vector<std::string> RunFiles(const std::string& dir, std::int64_t run, bool perStep) {
  std::vector<std::string> files = {PicturePath(dir, run)};
  if (perStep) files.push_back(StepCsvPath(dir, run));
  return files;
}

TRunRecord MakeRecord(std::int64_t run, const std::vector<std::string>& parameters,
                      std::uint64_t seed, std::int32_t agents, const TRunOutcome& outcome,
                      double seconds) {
  const TStepNumbers& last = outcome.Last;
  std::string row = std::to_string(run);
  for (const std::string& parameter : parameters) row += "," + CsvField(parameter);
  row += "," + std::to_string(seed) + "," + std::to_string(last.Step) + "," +
         CsvField(outcome.Failure.empty() ? "ok" : outcome.Failure) + ",";
  // Before its first step a run has no extremes and has visited nothing.
  if (last.Step > 0) {
    row += ExactText(last.GlobalMin) + "," + ExactText(last.GlobalMax) + "," +
           std::to_string(last.VisitedCells) + "," + ExactText(last.VisitedFraction);
  } else {
    row += ",,,";
  }
  const std::int64_t agentSteps = static_cast<std::int64_t>(agents) * last.Step;
  row += "," + std::to_string(outcome.RandomTurns) + "," + std::to_string(outcome.OntoVisited) + ",";
  if (agentSteps > 0) {
    row += ExactText(static_cast<double>(outcome.OntoVisited) / static_cast<double>(agentSteps));
  }
  char time[32];
  const auto end = std::to_chars(time, time + sizeof time, seconds, std::chars_format::fixed, 6);
  return {row, std::to_string(run) + "," + std::string(time, end.ptr)};
}

void WriteRecord(const std::string& dir, std::int64_t run, const TRunRecord& record) {
  WriteWholeFile((std::filesystem::path(RecordsDir(dir)) / NumberedName(run, ".txt")).string(),
                 record.Row + "\n" + record.Timing + "\n", TPlacement::Durable);
}

TRunRecords LoadRecords(const std::string& dir) {
  TRunRecords records;
  const std::string runs = (std::filesystem::path(dir) / "runs.csv").string();
  const std::vector<std::string> rows = Lines(runs);
  for (std::size_t i = 1; i < rows.size(); ++i) records[RunOf(rows[i], runs)].Row = rows[i];
  const std::string timings = (std::filesystem::path(dir) / "timings.csv").string();
  const std::vector<std::string> times = Lines(timings);
  for (std::size_t i = 1; i < times.size(); ++i) records[RunOf(times[i], timings)].Timing = times[i];
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(RecordsDir(dir), error)) {
    const std::string path = entry.path().string();
    if (entry.path().extension() != ".txt") continue;
    const std::vector<std::string> lines = Lines(path);
    if (lines.size() != 2 || RunOf(lines[0], path) != RunOf(lines[1], path)) {
      throw EFileError("'" + path + "' is not the record of a run");
    }
    records[RunOf(lines[0], path)] = {lines[0], lines[1]};
  }
  for (const auto& [run, record] : records) {
    if (record.Row.empty()) {
      throw EFileError("'" + timings + "' times run " + std::to_string(run) + ", which has no row");
    }
  }
  return records;
}

TRunResult ReadResult(const std::string& row) {
  const std::vector<std::string> fields = CsvFields(row);
  const std::size_t first = 1 + RunOptions().size();
  if (fields.size() != first + kResultCount) throw EFileError("a run's row is not whole: '" + row + "'");
  return {fields[first + kStatusColumn], Number(fields[first + kVisitedFractionColumn]),
          Number(fields[first + kReuseShareColumn])};
}

std::string RunsCsv(const TRunRecords& records) {
  std::string text = Header() + "\n";
  for (const auto& [run, record] : records) text += record.Row + "\n";
  return text;
}

std::string TimingsCsv(const TRunRecords& records) {
  std::string text = "run,wall_seconds\n";
  for (const auto& [run, record] : records) {
    if (!record.Timing.empty()) text += record.Timing + "\n";
  }
  return text;
}

std::string SummaryCsv(const TSweepPlan& plan, const TRunRecords& records) {
  std::string text;
  for (const TRunOption& option : RunOptions()) text += ColumnName(option) + ",";
  text +=
      "seeds_run,seeds_completed,visited_fraction_mean,visited_fraction_sd,"
      "visited_fraction_min,visited_fraction_max,reuse_share_mean,reuse_share_sd,"
      "reuse_share_min,reuse_share_max\n";
  for (std::int64_t combination = 0; combination < plan.Combinations(); ++combination) {
    std::int32_t seedsRun = 0;
    std::int32_t seedsCompleted = 0;
    std::vector<double> visited;
    std::vector<double> reuse;
    for (std::int32_t seed = 0; seed < plan.SeedsPerCombination(); ++seed) {
      const auto found = records.find(combination * plan.SeedsPerCombination() + seed);
      if (found == records.end()) continue;
      ++seedsRun;
      const TRunResult result = ReadResult(found->second.Row);
      if (!result.Ok()) continue;
      ++seedsCompleted;
      if (result.VisitedFraction) visited.push_back(*result.VisitedFraction);
      if (result.ReuseShare) reuse.push_back(*result.ReuseShare);
    }
    for (const std::string& parameter : plan.Parameters(combination)) text += CsvField(parameter) + ",";
    text += std::to_string(seedsRun) + "," + std::to_string(seedsCompleted) + "," +
            Statistics(visited) + "," + Statistics(reuse) + "\n";
  }
  return text;
}

}  // namespace trevolin
