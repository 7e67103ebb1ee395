/*
 * Numbers the runs of a sweep and translates between a run, its place in the grid, its combination
 * and its parameter values. A place is the combination times the seed count plus the seed's
 * offset, and a combination is a mixed-radix number with one digit per run option. For a sweep
 * that has grown, the constructor taking a history builds two inverse tables, RunPlaces and
 * PlaceRuns, so that earlier runs keep their numbers while places follow the latest plan.
 */
#include "SweepPlan.h"

#include <algorithm>
#include <stdexcept>

namespace trevolin {

TSweepPlan::TSweepPlan(const TSweepOptions& options)
    : Values(options.Values),
      Seeds(options.Seeds),
      FirstSeed(options.FirstSeed),
      SampleEvery(options.Every),
      ShardIndex(options.ShardIndex),
      ShardCount(options.ShardCount) {
  for (const std::vector<std::string>& values : Values) {
    CombinationCount *= static_cast<std::int64_t>(values.size());
  }
}

// The last plan sets the grid, so history must not be empty. With a single plan both tables stay
// empty.
TSweepPlan::TSweepPlan(const std::vector<TSweepOptions>& history) : TSweepPlan(history.back()) {
  if (history.size() < 2) return;
  const auto drops = [] { return std::invalid_argument("a plan of the sweep drops a run of the one before"); };
  for (std::size_t k = 0; k < history.size(); ++k) {
    const TSweepPlan grown(history[k]);
    const std::optional<TSweepPlan> before =
        k == 0 ? std::nullopt : std::optional<TSweepPlan>(TSweepPlan(history[k - 1]));
    for (std::int64_t run = 0; run < grown.Runs(); ++run) {
      const std::vector<std::string> parameters = grown.Parameters(grown.Combination(run));
      const std::uint64_t seed = grown.Seed(run);
      // Only runs new in this step get a number. If values 30,60 with seeds 1..2 grow to seeds
      // 1..3, the first plan contributes places 0, 1, 3, 4 and the second 2, 5; RunPlaces is then
      // 0,1,3,4,2,5 and PlaceRuns 0,1,4,2,3,5.
      if (before && before->PlaceOf(parameters, seed)) continue;
      const std::optional<std::int64_t> place = PlaceOf(parameters, seed);
      if (!place) throw drops();
      RunPlaces.push_back(*place);
    }
  }
  // A run dropped by a middle plan and brought back later passes the test above but is listed
  // twice, which shows here as too many entries.
  if (static_cast<std::int64_t>(RunPlaces.size()) != Runs()) throw drops();
  PlaceRuns.resize(RunPlaces.size());
  for (std::size_t run = 0; run < RunPlaces.size(); ++run) {
    PlaceRuns[static_cast<std::size_t>(RunPlaces[run])] = static_cast<std::int64_t>(run);
  }
}

std::uint64_t TSweepPlan::Seed(std::int64_t run) const {
  return FirstSeed + static_cast<std::uint64_t>(Place(run) % Seeds);
}

std::int64_t TSweepPlan::Run(std::int64_t combination, std::int32_t seed) const {
  // The seed here is an offset from FirstSeed, starting at 0, not the seed itself.
  return RunAt(combination * Seeds + seed);
}

std::optional<std::int64_t> TSweepPlan::RunOf(const std::vector<std::string>& parameters,
                                               std::uint64_t seed) const {
  const std::optional<std::int64_t> place = PlaceOf(parameters, seed);
  if (!place) return std::nullopt;
  return RunAt(*place);
}

std::optional<std::int64_t> TSweepPlan::PlaceOf(const std::vector<std::string>& parameters,
                                                 std::uint64_t seed) const {
  // The lower bound is tested first because the unsigned difference would wrap for a smaller seed.
  if (seed < FirstSeed || seed - FirstSeed >= static_cast<std::uint64_t>(Seeds)) return std::nullopt;
  std::int64_t combination = 0;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    const auto found = std::find(Values[i].begin(), Values[i].end(), parameters[i]);
    if (found == Values[i].end()) return std::nullopt;
    // Each option shifts the number by its count of values: with 2 and 3 values, indices 1 and 2
    // give 1 * 3 + 2 = 5. With 4 seeds and offset 1 the place is then 5 * 4 + 1 = 21.
    combination = combination * static_cast<std::int64_t>(Values[i].size()) + (found - Values[i].begin());
  }
  return combination * Seeds + static_cast<std::int64_t>(seed - FirstSeed);
}

std::vector<std::size_t> TSweepPlan::ValueIndices(std::int64_t combination) const {
  std::vector<std::size_t> indices(Values.size());
  // Mixed radix, the last option the lowest digit.
  for (std::size_t i = Values.size(); i-- > 0;) {
    const auto count = static_cast<std::int64_t>(Values[i].size());
    // Undoes the sum in PlaceOf: with 2 and 3 values, combination 5 gives 5 % 3 = 2, then 5 / 3 =
    // 1, so the indices are 1 and 2.
    indices[i] = static_cast<std::size_t>(combination % count);
    combination /= count;
  }
  return indices;
}

std::vector<std::string> TSweepPlan::Parameters(std::int64_t combination) const {
  const std::vector<std::size_t> indices = ValueIndices(combination);
  std::vector<std::string> parameters;
  for (std::size_t i = 0; i < Values.size(); ++i) parameters.push_back(Values[i][indices[i]]);
  return parameters;
}

TBatchOptions TSweepPlan::RunSettings(std::int64_t run) const {
  TBatchOptions settings;
  const std::vector<std::string> parameters = Parameters(Combination(run));
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    RunOptions()[i].Option.Apply(settings, parameters[i]);
  }
  settings.Seed = Seed(run);
  // Without a series the batch default for Every stays in force.
  if (SampleEvery > 0) settings.Every = SampleEvery;
  return settings;
}

std::optional<std::int64_t> TSweepPlan::WithValue(std::int64_t combination, std::size_t option,
                                                  const std::string& value) const {
  const std::vector<std::string>& values = Values[option];
  const auto found = std::find(values.begin(), values.end(), value);
  if (found == values.end()) return std::nullopt;
  std::vector<std::size_t> indices = ValueIndices(combination);
  // Only this digit changes, so the result is the combination with all else equal: with 2 and 3
  // values, setting the first index of combination 5 to 0 gives 2.
  indices[option] = static_cast<std::size_t>(found - values.begin());
  std::int64_t result = 0;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    result = result * static_cast<std::int64_t>(Values[i].size()) + static_cast<std::int64_t>(indices[i]);
  }
  return result;
}

std::string TSweepPlan::FixedCaption() const {
  std::string caption;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    if (Values[i].size() != 1) continue;
    caption += (caption.empty() ? "" : ", ") + ColumnName(RunOptions()[i]) + " " + Values[i][0];
  }
  caption += caption.empty() ? "" : "; ";
  if (Seeds == 1) return caption + "seed " + std::to_string(FirstSeed);
  return caption + "seeds " + std::to_string(FirstSeed) + ".." +
         std::to_string(FirstSeed + static_cast<std::uint64_t>(Seeds - 1)) + ", first of " +
         std::to_string(Seeds) + " seeds shown";
}

std::vector<TSweepAxis> TSweepPlan::Varied() const {
  std::vector<TSweepAxis> varied;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    if (Values[i].size() > 1) varied.push_back({ColumnName(RunOptions()[i]), Values[i]});
  }
  return varied;
}

std::vector<std::size_t> TSweepPlan::VariedIndices(std::int64_t combination) const {
  const std::vector<std::size_t> all = ValueIndices(combination);
  std::vector<std::size_t> indices;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    // The same test as in Varied, so entry a here is an index into the values of axis a there; the
    // two must change together.
    if (Values[i].size() > 1) indices.push_back(all[i]);
  }
  return indices;
}

std::string ColumnName(const TRunOption& option) {
  // Drops the leading "--"; substr throws for a name shorter than two characters.
  return std::string(option.Option.Name).substr(2);
}

}  // namespace trevolin
