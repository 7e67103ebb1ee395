#include "SweepRecords.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CsvRecord.h"
#include "FileError.h"
#include "Statistics.h"

namespace trevolin {

namespace {

// The columns after the parameters, and where ReadResult finds its fields among them.
constexpr const char* kResultColumns =
    "seed,steps_completed,status,GlobalMin,GlobalMax,visited_cells,visited_fraction,"
    "random_turns,onto_visited,reuse_share";
constexpr std::size_t kResultCount = 10;
constexpr std::size_t kStepsColumn = 1;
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

// Mean and standard deviation (of a sample, over n - 1) with 10 significant
// digits, least and greatest exactly, as four CSV fields; empty where there are
// too few values.
std::string Statistics(const std::vector<double>& values) {
  if (values.empty()) return ",,,";
  const TMeanEstimate estimate = EstimateMean(values);
  const auto [least, greatest] = std::minmax_element(values.begin(), values.end());
  return StatisticText(estimate.Mean) + "," + StatisticText(estimate.Sd) + "," +
         ExactText(*least) + "," + ExactText(*greatest);
}

}  // namespace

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

std::optional<double> NumberField(const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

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
                      std::uint64_t seed, const TRunOutcome& outcome,
                      const std::vector<TMeasures>& samples, double seconds) {
  const TMeasures& last = outcome.Last;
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
  row += "," + std::to_string(last.RunRandomTurns) + "," + std::to_string(last.RunOntoVisited) +
         "," + ExactText(last.RunReuseShare());
  char time[32];
  const auto end = std::to_chars(time, time + sizeof time, seconds, std::chars_format::fixed, 6);
  std::vector<std::string> series;
  for (const TMeasures& sample : samples) series.push_back(std::to_string(run) + "," + SampleRow(sample));
  return {row, std::to_string(run) + "," + std::string(time, end.ptr), series};
}

std::optional<TRunRecord> RunPlanned(const TSweepPlan& plan, std::int64_t run,
                                     const std::string& dir, bool perStep,
                                     const std::function<bool()>& stop) {
  const auto start = std::chrono::steady_clock::now();
  TBatchOptions settings = plan.RunSettings(run);
  if (!dir.empty()) {
    settings.PngFile = PicturePath(dir, run);
    if (perStep) settings.CsvFile = StepCsvPath(dir, run);
  }
  TWorldRun world(settings, *settings.Seed, TPlacement::Durable, TPlacement::Durable);
  // Runs share the cores: each keeps to its own.
  world.UseOneThread();
  if (stop) world.StopWhen(stop);
  world.OpenRecord();
  std::vector<TMeasures> samples;
  if (plan.Every() > 0) {
    world.SampleTo([&samples](const TMeasures& sample) { samples.push_back(sample); });
  }
  const TRunOutcome outcome = world.Run([](std::int32_t) {});
  if (outcome.Interrupted) return std::nullopt;
  world.Finish();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return MakeRecord(run, plan.Parameters(plan.Combination(run)), *settings.Seed, outcome, samples,
                    seconds);
}

void WriteRecord(const std::string& dir, std::int64_t run, const TRunRecord& record) {
  std::string text = record.Row + "\n" + record.Timing + "\n";
  for (const std::string& sample : record.Series) text += sample + "\n";
  WriteWholeFile((std::filesystem::path(RecordsDir(dir)) / NumberedName(run, ".txt")).string(),
                 text, TPlacement::Durable);
}

TRunRecords LoadRecords(const std::string& dir) {
  TRunRecords records;
  const std::string runs = (std::filesystem::path(dir) / "runs.csv").string();
  const std::vector<std::string> rows = Lines(runs);
  for (std::size_t i = 1; i < rows.size(); ++i) records[RunOf(rows[i], runs)].Row = rows[i];
  const std::string timings = (std::filesystem::path(dir) / "timings.csv").string();
  const std::vector<std::string> times = Lines(timings);
  for (std::size_t i = 1; i < times.size(); ++i) records[RunOf(times[i], timings)].Timing = times[i];
  const std::string series = (std::filesystem::path(dir) / "series.csv").string();
  const std::vector<std::string> samples = Lines(series);
  for (std::size_t i = 1; i < samples.size(); ++i) {
    records[RunOf(samples[i], series)].Series.push_back(samples[i]);
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(RecordsDir(dir), error)) {
    const std::string path = entry.path().string();
    if (entry.path().extension() != ".txt") continue;
    const std::vector<std::string> lines = Lines(path);
    const bool whole = lines.size() >= 2 && std::all_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return RunOf(line, path) == RunOf(lines[0], path);
    });
    if (!whole) throw EFileError("'" + path + "' is not the record of a run");
    records[RunOf(lines[0], path)] = {lines[0], lines[1], {lines.begin() + 2, lines.end()}};
  }
  for (const auto& [run, record] : records) {
    if (record.Row.empty()) {
      const std::string by = record.Timing.empty() ? "' holds samples of run " : "' times run ";
      throw EFileError("'" + (record.Timing.empty() ? series : timings) + by +
                       std::to_string(run) + ", which has no row");
    }
  }
  return records;
}

namespace {

std::int32_t StepsField(const std::string& text, const std::string& row) {
  std::int32_t steps = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), steps);
  if (error != std::errc() || end != text.data() + text.size() || steps < 0) {
    throw EFileError("a run's row is not whole: '" + row + "'");
  }
  return steps;
}

}  // namespace

TRunResult ReadResult(const std::string& row) {
  const std::vector<std::string> fields = CsvFields(row);
  const std::size_t first = 1 + RunOptions().size();
  if (fields.size() != first + kResultCount) throw EFileError("a run's row is not whole: '" + row + "'");
  return {fields[first + kStatusColumn],
          StepsField(fields[first + kStepsColumn], row),
          NumberField(fields[first + kVisitedFractionColumn]),
          NumberField(fields[first + kReuseShareColumn])};
}

bool HoldsItsSeries(const TRunRecord& record, std::int32_t every) {
  if (every <= 0) return true;
  const std::int32_t steps = ReadResult(record.Row).Steps;
  const std::size_t rows = static_cast<std::size_t>(steps / every + (steps % every != 0 ? 1 : 0));
  return record.Series.size() == rows;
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

std::string SeriesCsv(const TRunRecords& records) {
  std::string text = std::string("run,") + kSampleHeader + "\n";
  for (const auto& [run, record] : records) {
    for (const std::string& sample : record.Series) text += sample + "\n";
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
