/*
 * Builds the text of a table that sets each combination whose mode is not "random" beside the one
 * that differs from it only in the mode. Runs of the two are matched seed by seed, and for each
 * compared measure their differences pass through EstimateMean and Verdict to become five fields
 * of the row. Header and rows are put together separately; they line up because both go through
 * the options first and then through kCompared.
 */
#include "Baseline.h"

#include <algorithm>
#include <array>

#include "Statistics.h"

namespace trevolin {

namespace {

constexpr const char* kBaselineMode = "random";

// The measures compared, each a column of runs.csv: the two the model's marks
// give, and those that tell trails from traps.
constexpr std::array<const char*, 9> kCompared = {
    "visited_fraction", "reuse_share",    "follow_share",   "own_share",    "visits_gini",
    "effective_cells",  "top_share",      "trapped_agents", "trail_largest"};

// The position found here also indexes a combination's parameters in BaselineCsv, so these must be
// in the order of RunOptions.
std::size_t ModeOption() {
  const std::vector<TRunOption>& options = RunOptions();
  return static_cast<std::size_t>(std::find_if(options.begin(), options.end(),
                                               [](const TRunOption& option) {
                                                 return std::string(option.Option.Name) == "--mode";
                                               }) -
                                  options.begin());
}

std::string Header() {
  std::string header;
  for (const TRunOption& option : RunOptions()) header += ColumnName(option) + ",";
  header += "first_run,baseline_first_run";
  for (const std::string name : kCompared) {
    // Five columns per measure, in the order in which Comparison returns its fields.
    header += "," + name + "_pairs," + name + "_diff_mean," + name + "_diff_ci_low," + name +
              "_diff_ci_high," + name + "_verdict";
  }
  return header + "\n";
}

// A completed run's result; none for a run not there or stopped with an error.
std::optional<TRunResult> Completed(const TRunRecords& records, std::int64_t run) {
  const auto found = records.find(run);
  if (found == records.end()) return std::nullopt;
  TRunResult result = ReadResult(found->second.Row);
  if (!result.Ok()) return std::nullopt;
  return result;
}

// The fields of one measure: the pairs of completed runs with the same seed, the
// mean of their differences with its interval, and the verdict.
std::string Comparison(const TSweepPlan& plan, const TRunRecords& records,
                       std::int64_t steering, std::int64_t baseline, const std::string& measure) {
  std::vector<double> differences;
  for (std::int32_t seed = 0; seed < plan.SeedsPerCombination(); ++seed) {
    const auto a = Completed(records, plan.Run(steering, seed));
    const auto b = Completed(records, plan.Run(baseline, seed));
    const std::optional<double> x = a ? a->Measure(measure) : std::nullopt;
    const std::optional<double> y = b ? b->Measure(measure) : std::nullopt;
    // A seed counts only if both runs completed and both have the measure. With three seeds and
    // one baseline run stopped by an error, two differences remain and the pairs field says 2.
    if (!x || !y) continue;
    differences.push_back(*x - *y);
  }
  const TMeanEstimate estimate = EstimateMean(differences);
  // Without a pair the count is 0 and the three statistics are empty; with a single pair only the
  // mean can be given, as an interval needs two.
  return std::to_string(differences.size()) + "," + StatisticText(estimate.Mean) + "," +
         StatisticText(estimate.Low) + "," + StatisticText(estimate.High) + "," +
         CsvField(Verdict(estimate));
}

}  // namespace

std::optional<std::string> BaselineCsv(const TSweepPlan& plan, const TRunRecords& records) {
  const std::size_t mode = ModeOption();
  std::string text;
  for (std::int64_t combination = 0; combination < plan.Combinations(); ++combination) {
    const std::vector<std::string> parameters = plan.Parameters(combination);
    if (parameters[mode] == kBaselineMode) continue;
    const std::optional<std::int64_t> baseline = plan.WithValue(combination, mode, kBaselineMode);
    // One combination without a baseline gives up the whole table, not just its own row.
    if (!baseline) return std::nullopt;
    for (const std::string& parameter : parameters) text += CsvField(parameter) + ",";
    text += std::to_string(plan.Run(combination, 0)) + "," + std::to_string(plan.Run(*baseline, 0));
    for (const char* measure : kCompared) {
      text += "," + Comparison(plan, records, combination, *baseline, measure);
    }
    text += "\n";
  }
  // No row was added, so there is nothing to compare and no table with only a header.
  if (text.empty()) return std::nullopt;
  return Header() + text;
}

}  // namespace trevolin
