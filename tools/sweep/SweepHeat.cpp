/*
 * Reduces a sweep's run records to a grid with one cell for each pair of values of the first two
 * varied parameters. A name is either a regime or a measure, and IsRegime settles which, so the
 * title, the scale and the value drawn from a run follow the same choice. HeatOf folds the runs
 * into a mean per cell and keeps a count beside it, and PoolNote words those counts for the note
 * under which the cells are read.
 */
#include "SweepHeat.h"

#include <algorithm>
#include <optional>

#include "CommandLine.h"
#include "MeasureColumns.h"
#include "Regime.h"

namespace trevolin {

namespace {

bool IsRegime(const std::string& name) {
  return std::any_of(kRegimes.begin(), kRegimes.end(),
                     [&name](TRegime regime) { return RegimeName(regime) == name; });
}

std::string Title(const std::string& name) {
  if (IsRegime(name)) return "share of runs in the " + name + " regime";
  const TMeasureColumn& column = SampleColumn(name);
  const std::string unit = std::string(" (") + column.Unit + ")";
  if (name == "visited_fraction") return "mean visited_fraction at the last completed step" + unit;
  if (name == "reuse_share") return "mean reuse_share over the whole run" + unit;
  return "mean " + name + " over the run's second half" + unit;
}

bool Share(const std::string& name) {
  return IsRegime(name) || SampleColumn(name).Scale == TMeasureScale::Share;
}

// What run gives its cell: 1 or 0 for whether it is in the regime name, where
// its regime is told; its measure name, where it completed with one.
std::optional<double> RunValue(const std::string& name, const TRunResult& result) {
  if (IsRegime(name)) {
    if (result.Regime.empty()) return std::nullopt;
    return result.Regime == name ? 1.0 : 0.0;
  }
  return result.Ok() ? result.Measure(name) : std::nullopt;
}

// n things, in the singular for one.
std::string Counted(std::int64_t n, const std::string& thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// What the cells pool, and how many runs each holds.
std::string PoolNote(const std::string& name, const TSweepPlan& plan,
                     const std::vector<std::int64_t>& counts) {
  std::string pooled;
  const std::vector<TSweepAxis> axes = plan.Varied();
  // The first two axes span the map, so pooling starts at the third: with 3 values there and 5
  // seeds, a cell can hold up to 15 runs.
  for (std::size_t a = 2; a < axes.size(); ++a) {
    pooled += std::to_string(axes[a].Values.size()) + " values of " + axes[a].Name + " x ";
  }
  pooled += Counted(plan.SeedsPerCombination(), "seed");
  const std::string run = IsRegime(name) ? "run with a regime" : "completed run";
  const std::string runs = IsRegime(name) ? "runs with a regime" : "completed runs";
  // Both results are dereferenced, so counts must not be empty; two varied parameters give at
  // least four cells. A cell without values makes the least count 0, as in "0 to 5 completed
  // runs".
  const auto [least, most] = std::minmax_element(counts.begin(), counts.end());
  const std::string held = std::to_string(*least) + (*least == *most ? "" : " to " + std::to_string(*most)) +
                           " " + (*most == 1 ? run : runs);
  return "Each cell pools " + pooled + ": " + (IsRegime(name) ? "the share of " : "the mean of ") + held;
}

}  // namespace

std::vector<std::string> HeatChoices() {
  std::vector<std::string> choices;
  for (const TRegime regime : kRegimes) choices.push_back(RegimeName(regime));
  for (const std::string& name : ResultMeasureNames()) choices.push_back(name);
  return choices;
}

void CheckHeat(const std::string& name) {
  const std::vector<std::string> choices = HeatChoices();
  if (std::find(choices.begin(), choices.end(), name) != choices.end()) return;
  std::string listed;
  for (const std::string& choice : choices) listed += (listed.empty() ? "" : ", ") + choice;
  throw EBadOption("--heat: '" + name + "' is none of " + listed);
}

THeatPicture HeatOf(const std::string& name, const TSweepPlan& plan, const TRunRecords& records) {
  const std::vector<TSweepAxis> axes = plan.Varied();
  const std::size_t cells = axes[0].Values.size() * axes[1].Values.size();
  THeatMeasure measure{Title(name), Share(name), std::vector<std::optional<double>>(cells)};
  std::vector<std::int64_t> counts(cells);
  for (const auto& [run, record] : records) {
    const std::optional<double> value = RunValue(name, ReadResult(record.Row));
    // A run without a value touches neither mean nor count, so it does not pull the cell towards
    // 0, and a cell with no values stays empty.
    if (!value) continue;
    const std::vector<std::size_t> at = plan.VariedIndices(plan.Combination(run));
    // The first parameter picks the row: with 4 values on the second axis, indices 2 and 3 give
    // cell 2 * 4 + 3 = 11.
    const std::size_t cell = at[0] * axes[1].Values.size() + at[1];
    // A running mean: a sum of field values near the largest double would overflow.
    const double mean = measure.Values[cell].value_or(0.0);
    // The count rises before the division, so the first value replaces the starting 0: values 2, 4
    // and 9 give means 2, 3 and 5.
    measure.Values[cell] = mean + (*value - mean) / static_cast<double>(++counts[cell]);
  }
  return {measure, PoolNote(name, plan, counts)};
}

}  // namespace trevolin
