#include "SweepPlan.h"

#include <algorithm>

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

std::uint64_t TSweepPlan::Seed(std::int64_t run) const {
  return FirstSeed + static_cast<std::uint64_t>(run % Seeds);
}

std::vector<std::size_t> TSweepPlan::ValueIndices(std::int64_t combination) const {
  std::vector<std::size_t> indices(Values.size());
  // Mixed radix, the last option the lowest digit.
  for (std::size_t i = Values.size(); i-- > 0;) {
    const auto count = static_cast<std::int64_t>(Values[i].size());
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
  if (SampleEvery > 0) settings.Every = SampleEvery;
  return settings;
}

std::optional<std::int64_t> TSweepPlan::WithValue(std::int64_t combination, std::size_t option,
                                                  const std::string& value) const {
  const std::vector<std::string>& values = Values[option];
  const auto found = std::find(values.begin(), values.end(), value);
  if (found == values.end()) return std::nullopt;
  std::vector<std::size_t> indices = ValueIndices(combination);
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
    if (Values[i].size() > 1) indices.push_back(all[i]);
  }
  return indices;
}

std::string ColumnName(const TRunOption& option) {
  return std::string(option.Option.Name).substr(2);
}

}  // namespace trevolin
