/*
 * Turns the runs of a sweep into text rows, keeps them in one record file per run, and builds the
 * CSV tables from those rows. RunPlanned simulates a run and hands its outcome to MakeRecord;
 * WriteRecord stores the result, ReadRecord takes it back, and the table functions join the rows
 * of a map ordered by run. Each row begins with its run number, which ReadRecord checks and
 * Renumbered replaces. Header and MakeRecord must give the same columns in the same order, since
 * ReadResult finds a field by its place in the header.
 */
#include "SweepRecords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MeasureColumns.h"
#include "CsvRecord.h"
#include "FileError.h"
#include "OutputFile.h"
#include "Regime.h"
#include "Statistics.h"

namespace trevolin {

namespace {

// The columns after the parameters.
constexpr const char* kResultColumns =
    "seed,steps_completed,status,GlobalMin,GlobalMax,visited_cells,visited_fraction,"
    "random_turns,onto_visited,reuse_share";

// RunFiles, the path functions and, through RunFiles, RecordRun all take names from here, so the
// names written and the names recognised agree.
std::string NumberedName(std::int64_t run, const char* extension) {
  return "run-" + NumberForName(run) + extension;
}

std::string InFolder(const std::string& dir, const char* folder, const std::string& name) {
  return (std::filesystem::path(dir) / folder / name).string();
}

// The measures of each run's settled half that runs.csv gives after those, and
// last the regime told from them.
const std::vector<std::string> kSettledColumns = {
    "follow_share",  "own_share",       "distinct_cells",  "revisit_time",  "visits_gini",
    "effective_cells", "top_share",     "gyration_mean",   "gyration_least", "displacement_mean",
    "msd",           "trapped_agents",  "trail_cells",     "trail_groups",  "trail_largest",
    "field_low",     "field_high",      "field_range",     "field_contrast"};

// The measures summary.csv sums up over each combination's completed runs.
constexpr std::array<const char*, 6> kSummaryMeasures = {
    "visited_fraction", "reuse_share", "follow_share", "top_share", "trapped_agents", "trail_largest"};

// The options' columns follow RunOptions() order, and MakeRecord writes its parameters in the
// order it is given them, so callers must pass them in that order too.
std::string Header() {
  std::string header = "run";
  for (const TRunOption& option : RunOptions()) header += "," + ColumnName(option);
  header += std::string(",") + kResultColumns;
  for (const std::string& column : kSettledColumns) header += "," + column;
  return header + ",regime";
}

// A file that cannot be opened gives no lines, which ReadRecord then takes as no record.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Mean and standard deviation (of a sample, over n - 1) with 10 significant
// digits, least and greatest exactly, as four CSV fields; empty where there are
// too few values.
std::string Statistics(const std::vector<double>& values) {
  // Three commas make four empty fields, so the row keeps its width when no run gave a value.
  if (values.empty()) return ",,,";
  const TMeanEstimate estimate = EstimateMean(values);
  // The list is not empty here, so both iterators may be read.
  const auto [least, greatest] = std::minmax_element(values.begin(), values.end());
  return StatisticText(estimate.Mean) + "," + StatisticText(estimate.Sd) + "," +
         ExactText(*least) + "," + ExactText(*greatest);
}

}  // namespace

// A field as CSV needs it: quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  // A quote inside the text is doubled: a "b", c becomes "a ""b"", c", which CsvFields turns back
  // into the first form.
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::vector<std::string> CsvFields(const std::string& row) {
  // Begins with one empty field and opens another at each comma outside quotes, so n such commas
  // give n + 1 fields and an empty row gives one empty field.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    // Inside quotes, two quotes in a row stand for one, and the second is skipped. This has to be
    // tested before the lone quote below, which would end the quoted part.
    if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      // A lone quote only switches between quoted and plain text and is not kept in the field.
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
  // The whole text has to be a number: 1.5 is read, while 1.5x stops before the x and gives none.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string PicturePath(const std::string& dir, std::int64_t run) {
  return InFolder(dir, "pictures", NumberedName(run, ".png"));
}

std::string VisitsPicturePath(const std::string& dir, std::int64_t run) {
  return InFolder(dir, "visits", NumberedName(run, ".png"));
}

std::string StepCsvPath(const std::string& dir, std::int64_t run) {
  return InFolder(dir, "runs", NumberedName(run, ".csv"));
}

std::string RecordsDir(const std::string& dir) {
  return (std::filesystem::path(dir) / "records").string();
}

// The paths here are relative to the sweep's folder and must stay in step with PicturePath,
// StepCsvPath and VisitsPicturePath, which tell RunPlanned where to write. The record stays first
// because WriteRecord, ReadRecord and RecordRun take front().
std::vector<std::string> RunFiles(std::int64_t run, TRunOutputs outputs) {
  std::vector<std::string> files = {"records/" + NumberedName(run, ".txt"),
                                    "pictures/" + NumberedName(run, ".png")};
  if (outputs.PerStep) files.push_back("runs/" + NumberedName(run, ".csv"));
  if (outputs.Visits) files.push_back("visits/" + NumberedName(run, ".png"));
  return files;
}

TRunRecord MakeRecord(std::int64_t run, const std::vector<std::string>& parameters,
                      std::uint64_t seed, const TRunOutcome& outcome,
                      const std::vector<TMeasures>& samples, double seconds) {
  const TMeasures& last = outcome.Last;
  std::string row = std::to_string(run);
  for (const std::string& parameter : parameters) row += "," + CsvField(parameter);
  // A failure message may hold commas or quotes, so it goes through CsvField; the word ok is what
  // TRunResult::Ok() looks for.
  row += "," + std::to_string(seed) + "," + std::to_string(last.Step) + "," +
         CsvField(outcome.Failure.empty() ? "ok" : outcome.Failure) + ",";
  // Before its first step a run has no extremes and has visited nothing.
  if (last.Step > 0) {
    row += ExactText(last.GlobalMin) + "," + ExactText(last.GlobalMax) + "," +
           std::to_string(last.VisitedCells) + "," + ExactText(last.VisitedFraction);
  } else {
    // Together with the comma that ends the status, these leave four empty fields for the two
    // extremes and the two visit measures, so that later columns do not shift.
    row += ",,,";
  }
  row += "," + std::to_string(last.RunRandomTurns) + "," + std::to_string(last.RunOntoVisited) +
         "," + ExactText(last.RunReuseShare());
  for (const std::string& column : kSettledColumns) {
    // The comma is added even without a value, so a run that made no step still has a field for
    // each settled column.
    row += "," + (last.Step > 0 ? MeasureText(SampleColumn(column).Read(last)) : std::string());
  }
  row += "," + RegimeName(outcome.Regime);
  char time[32];
  // Six decimals, so 1.5 seconds becomes 1.500000. to_chars writes no closing zero, hence the text
  // is taken only up to end.
  const auto end = std::to_chars(time, time + sizeof time, seconds, std::chars_format::fixed, 6);
  std::vector<std::string> series;
  for (const TMeasures& sample : samples) series.push_back(std::to_string(run) + "," + SampleRow(sample));
  return {row, std::to_string(run) + "," + std::string(time, end.ptr), series};
}

// One thread, the stop test and the sampler are set before Run, and Finish comes after it. The
// record is only returned, so the caller has to pass it to WriteRecord to keep it.
std::optional<TRunRecord> RunPlanned(const TSweepPlan& plan, std::int64_t run,
                                     const std::string& dir, TRunOutputs outputs,
                                     const std::function<bool()>& stop) {
  // Taken before the world is built, so the time covers the set-up and Finish as well as the
  // steps. A steady clock does not jump when the system's time is changed.
  const auto start = std::chrono::steady_clock::now();
  TBatchOptions settings = plan.RunSettings(run);
  if (!dir.empty()) {
    settings.PngFile = PicturePath(dir, run);
    if (outputs.PerStep) settings.CsvFile = StepCsvPath(dir, run);
    if (outputs.Visits) settings.VisitsPngFile = VisitsPicturePath(dir, run);
  }
  // RunSettings has to have set the seed, which is read here and again for the record. The file
  // names must be in settings by now, as the world is built from them.
  TWorldRun world(settings, *settings.Seed, TPlacement::Durable, TPlacement::Durable);
  // Runs share the cores: each keeps to its own.
  world.UseOneThread();
  if (stop) world.StopWhen(stop);
  world.OpenRecord();
  std::vector<TMeasures> samples;
  if (plan.Every() > 0) {
    // The callback holds a reference, so samples must stay in place while the world runs.
    world.SampleTo([&samples](const TMeasures& sample) { samples.push_back(sample); });
  }
  const TRunOutcome outcome = world.Run([](std::int32_t) {});
  // An interrupted run skips Finish and gives no record, so it does not count as done. A run that
  // stopped with a failure goes on and gets a record with the message as its status.
  if (outcome.Interrupted) return std::nullopt;
  world.Finish();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return MakeRecord(run, plan.Parameters(plan.Combination(run)), *settings.Seed, outcome, samples,
                    seconds);
}

void WriteRecord(const std::string& dir, std::int64_t run, const TRunRecord& record) {
  // The order of the lines is the format: the row of runs.csv, the timing, then the samples.
  // ReadRecord tells them apart by position alone.
  std::string text = record.Row + "\n" + record.Timing + "\n";
  for (const std::string& sample : record.Series) text += sample + "\n";
  WriteWholeFile((std::filesystem::path(dir) / RunFiles(run, {}).front()).string(), text,
                 TPlacement::Durable);
}

std::optional<TRunRecord> ReadRecord(const std::string& dir, std::int64_t run) {
  const std::string path = (std::filesystem::path(dir) / RunFiles(run, {}).front()).string();
  const std::vector<std::string> lines = Lines(path);
  // The comma belongs to the test: without it a record of run 12 would pass for one of run 1.
  const std::string start = std::to_string(run) + ",";
  // The row and the timing must be there, while samples may be missing, since a plan without a
  // series has none. HoldsItsSeries checks their number.
  const bool whole = lines.size() >= 2 && std::all_of(lines.begin(), lines.end(), [&start](const std::string& line) {
    return line.rfind(start, 0) == 0;
  });
  if (!whole) return std::nullopt;
  return TRunRecord{lines[0], lines[1], {lines.begin() + 2, lines.end()}};
}

TRunRecord Renumbered(const TRunRecord& record, std::int64_t from, std::int64_t to) {
  // Only the length of the old number is used, so each row, the timing included, must begin with
  // from. Going from 7 to 12, "7,0.5" loses one character and becomes "12,0.5".
  const std::size_t named = std::to_string(from).size();
  const auto renumber = [&](const std::string& row) { return std::to_string(to) + row.substr(named); };
  TRunRecord renumbered{renumber(record.Row), renumber(record.Timing), {}};
  for (const std::string& sample : record.Series) renumbered.Series.push_back(renumber(sample));
  return renumbered;
}

std::optional<std::int64_t> RecordRun(const std::string& name) {
  constexpr std::size_t kPrefix = std::char_traits<char>::length("records/run-");
  std::int64_t run = -1;
  // Keeps the start of the number within the name; whether the prefix itself is right is settled
  // by the comparison below.
  if (name.size() < kPrefix) return std::nullopt;
  const auto [end, error] = std::from_chars(name.data() + kPrefix, name.data() + name.size(), run);
  // Building the name again from the number accepts one spelling per run, so another folder,
  // ending or way of writing the number gives none even where digits were read.
  if (error != std::errc() || run < 0 || name != RunFiles(run, {}).front()) return std::nullopt;
  return run;
}

std::vector<std::int64_t> RecordedRuns(const std::string& dir) {
  std::vector<std::int64_t> runs;
  std::error_code error;
  // With the error code, a records folder that is missing or cannot be opened gives an empty list
  // instead of an exception. Entries come in no set order, and so do the runs returned.
  for (const auto& entry : std::filesystem::directory_iterator(RecordsDir(dir), error)) {
    const auto run = RecordRun("records/" + entry.path().filename().string());
    if (run) runs.push_back(*run);
  }
  return runs;
}

namespace {

std::int32_t StepsField(const std::string& text, const std::string& row) {
  std::int32_t steps = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), steps);
  // The field must be a whole number from 0 up with nothing after it; the row is passed in only
  // for the message.
  if (error != std::errc() || end != text.data() + text.size() || steps < 0) {
    throw EFileError("a run's row is not whole: '" + row + "'");
  }
  return steps;
}

}  // namespace

std::optional<double> TRunResult::Measure(const std::string& name) const {
  const auto found = Measures.find(name);
  // An unknown name and a measure whose field was empty give the same answer, none.
  return found == Measures.end() ? std::nullopt : found->second;
}

TRunResult ReadResult(const std::string& row) {
  // By the columns' names, so that a column added moves no other.
  static const std::vector<std::string> columns = CsvFields(Header());
  const std::vector<std::string> fields = CsvFields(row);
  // Checked before any field is looked up, since the places come from the header and must exist in
  // the row.
  if (fields.size() != columns.size()) throw EFileError("a run's row is not whole: '" + row + "'");
  const auto field = [&fields](const std::string& name) -> const std::string& {
    // Ask only for names Header() holds: any other gives the place after the last field.
    return fields[static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin())];
  };
  TRunResult result{field("status"), StepsField(field("steps_completed"), row), field("regime"), {}};
  for (const std::string& name : ResultMeasureNames()) result.Measures[name] = NumberField(field(name));
  return result;
}

// Built on the first call and kept, so the reference stays valid. A measure named in
// kSummaryMeasures must be in this list, or SummaryCsv would find no value for it.
const std::vector<std::string>& ResultMeasureNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = {"visited_fraction", "reuse_share"};
    all.insert(all.end(), kSettledColumns.begin(), kSettledColumns.end());
    return all;
  }();
  return names;
}

bool HoldsItsSeries(const TRunRecord& record, std::int32_t every) {
  if (every <= 0) return true;
  const std::int32_t steps = ReadResult(record.Row).Steps;
  // With every at 10, 25 completed steps need rows for 10, 20 and 25, so 3; 20 steps need 2, and 0
  // steps need none.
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
    // A record without a timing is left out here, though its run still has its row in runs.csv.
    if (!record.Timing.empty()) text += record.Timing + "\n";
  }
  return text;
}

std::string SeriesCsv(const TRunRecords& records) {
  std::string text = "run," + SampleHeader() + "\n";
  for (const auto& [run, record] : records) {
    for (const std::string& sample : record.Series) text += sample + "\n";
  }
  return text;
}

std::string SummaryCsv(const TSweepPlan& plan, const TRunRecords& records) {
  std::string text;
  for (const TRunOption& option : RunOptions()) text += ColumnName(option) + ",";
  text += "seeds_run,seeds_completed";
  for (const TRegime regime : kRegimes) text += ",runs_" + RegimeName(regime);
  for (const std::string name : kSummaryMeasures) {
    text += "," + name + "_mean," + name + "_sd," + name + "_min," + name + "_max";
  }
  text += "\n";
  for (std::int64_t combination = 0; combination < plan.Combinations(); ++combination) {
    std::int32_t seedsRun = 0;
    std::int32_t seedsCompleted = 0;
    std::map<std::string, std::int32_t> regimes;
    std::vector<std::vector<double>> measures(kSummaryMeasures.size());
    for (std::int32_t seed = 0; seed < plan.SeedsPerCombination(); ++seed) {
      const auto found = records.find(plan.Run(combination, seed));
      // A run without a record is passed over, but its combination still gets a row, with counts
      // of 0 if none of its runs is there.
      if (found == records.end()) continue;
      ++seedsRun;
      const TRunResult result = ReadResult(found->second.Row);
      // Regimes are counted for each run found, failed ones included, while the measures below
      // come from completed runs only.
      ++regimes[result.Regime];
      if (!result.Ok()) continue;
      ++seedsCompleted;
      for (std::size_t m = 0; m < kSummaryMeasures.size(); ++m) {
        // A missing value is left out rather than taken as 0, so a mean may rest on fewer runs
        // than seeds_completed tells.
        if (const auto v = result.Measure(kSummaryMeasures[m])) measures[m].push_back(*v);
      }
    }
    for (const std::string& parameter : plan.Parameters(combination)) text += CsvField(parameter) + ",";
    text += std::to_string(seedsRun) + "," + std::to_string(seedsCompleted);
    // A regime that no run had is looked up as 0, which keeps one column per regime in the
    // header's order.
    for (const TRegime regime : kRegimes) text += "," + std::to_string(regimes[RegimeName(regime)]);
    for (const std::vector<double>& values : measures) text += "," + Statistics(values);
    text += "\n";
  }
  return text;
}

}  // namespace trevolin
