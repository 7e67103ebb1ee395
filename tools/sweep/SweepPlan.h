// The runs of a sweep: every combination of the run options' values, each with
// its seeds, numbered 0, 1, ... with the options in the order the programs list
// them, the last varying fastest and the seeds innermost. A plan grown from
// earlier ones keeps their numbers and numbers its new runs after them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BatchOptions.h"
#include "SweepOptions.h"
#include "SweepPictures.h"

namespace trevolin {

class TSweepPlan {
 public:
  explicit TSweepPlan(const TSweepOptions& options);
  // The last of history, each plan of which holds every run of the one before:
  // the first plan's runs numbered as it numbers them, then each later plan's
  // new runs in its order. Raises std::invalid_argument for a plan that drops a
  // run of the one before.
  explicit TSweepPlan(const std::vector<TSweepOptions>& history);

  std::int64_t Combinations() const { return CombinationCount; }
  std::int64_t Runs() const { return CombinationCount * Seeds; }
  std::int32_t SeedsPerCombination() const { return Seeds; }
  std::int64_t Combination(std::int64_t run) const { return Place(run) / Seeds; }
  // The run of combination with its seed-th seed (from 0).
  std::int64_t Run(std::int64_t combination, std::int32_t seed) const;
  std::uint64_t Seed(std::int64_t run) const;
  // The run of parameters (every run option's value, in RunOptions() order) with
  // seed; none when the plan has no such run.
  std::optional<std::int64_t> RunOf(const std::vector<std::string>& parameters, std::uint64_t seed) const;
  bool InShard(std::int64_t run) const { return run % ShardCount == ShardIndex; }
  // Steps between two samples of the series; 0 for no series.
  std::int32_t Every() const { return SampleEvery; }

  // Every run option's value in the combination, in RunOptions() order.
  std::vector<std::string> Parameters(std::int64_t combination) const;
  // The options of run as trevolin-batch would take them, without files.
  TBatchOptions RunSettings(std::int64_t run) const;
  // A line naming what the plan holds fixed: every option with one value and the
  // seeds, of which the sheet shows the first.
  std::string FixedCaption() const;
  // The options with more than one value, in RunOptions() order.
  std::vector<TSweepAxis> Varied() const;
  // The combination that differs from combination only in that option (its index
  // in RunOptions()) takes value; none when the plan does not hold that value.
  std::optional<std::int64_t> WithValue(std::int64_t combination, std::size_t option,
                                        const std::string& value) const;
  // The index of each varied option's value in the combination, in Varied() order.
  std::vector<std::size_t> VariedIndices(std::int64_t combination) const;

 private:
  // Where run stands in this plan's own order: combination * Seeds + seed.
  std::int64_t Place(std::int64_t run) const {
    return RunPlaces.empty() ? run : RunPlaces[static_cast<std::size_t>(run)];
  }
  // The run at place in this plan's own order.
  std::int64_t RunAt(std::int64_t place) const {
    return PlaceRuns.empty() ? place : PlaceRuns[static_cast<std::size_t>(place)];
  }
  // The place of the run of parameters with seed; none when the plan has no such run.
  std::optional<std::int64_t> PlaceOf(const std::vector<std::string>& parameters,
                                      std::uint64_t seed) const;
  // The index of every option's value in the combination.
  std::vector<std::size_t> ValueIndices(std::int64_t combination) const;

  std::vector<std::vector<std::string>> Values;
  std::int64_t CombinationCount = 1;
  std::int32_t Seeds;
  std::uint64_t FirstSeed;
  std::int32_t SampleEvery;
  std::int32_t ShardIndex;
  std::int32_t ShardCount;
  // By run, its place, and by place, its run; both empty where they agree.
  std::vector<std::int64_t> RunPlaces;
  std::vector<std::int64_t> PlaceRuns;
};

// An option's name without its leading dashes: the column of its values.
std::string ColumnName(const TRunOption& option);

}  // namespace trevolin
