// The command line of trevolin-sweep: the run options with lists and ranges, the
// seeds, where the runs go and how they spread; and the plan, the options that
// decide the files, as plan.txt keeps them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace trevolin {

struct TSweepOptions {
  // Per run option, in the order RunOptions() lists them; the default alone when not given.
  std::vector<std::vector<std::string>> Values;
  std::int32_t Seeds = 1;
  std::uint64_t FirstSeed = 1;
  std::string Out;
  std::int32_t Jobs = 1;  // the number of cores unless given
  bool PerStep = false;
  bool VisitsSheet = false;  // the sheet shows the runs' visits pictures, not their fields
  std::int32_t Every = 0;  // steps between two samples of the series; 0: no series
  std::int32_t Thumb = 0;  // 0: chosen from the count
  std::string Heat;        // the heat map's measure or regime
  std::int32_t ShardIndex = 0;
  std::int32_t ShardCount = 1;
  bool Resume = false;
  bool DryRun = false;
  bool Help = false;
  bool Version = false;
  // The options that decide the files, one "--name=value" each in the order the
  // program lists them; the shard last.
  std::vector<std::string> Plan;

  bool operator==(const TSweepOptions&) const = default;
};

// The options of args (the program's name left out); raises EBadOption.
TSweepOptions ParseSweepOptions(const std::vector<std::string>& args);

// Whether a and b give the same runs and files of them, whatever words they were
// given in: ranges and lists of the same values, a default left out or given.
// The options of the pictures alone (--thumb, --heat) do not count.
bool SamePlan(const TSweepOptions& a, const TSweepOptions& b);

// values as a comma list.
std::string JoinedValues(const std::vector<std::string>& values);

// Why a sweep of before cannot grow into after: the option whose values after
// does not all keep, and both its values ("--threshold", "90,157", "90"); none
// when every run of before is one of after's and its files are the same.
struct TGrowthFault {
  std::string Option;
  std::string Before;
  std::string After;
  // The fault as the messages give it ("--every 5, 'DIR' --every 7: a sweep grows
  // only by ..."), where after names the plan that holds After.
  std::string Text(const std::string& after) const;
};
std::optional<TGrowthFault> GrowthFault(const TSweepOptions& before, const TSweepOptions& after);

// The plan of before grown by the runs of added: each run option's values in
// before's order and then added's others, and the seeds from the first of
// either to the last of either; its plan lines are before's with those options
// given anew. Every other option is before's. Raises EBadOption for a plan of
// more than 1,000,000 runs.
TSweepOptions UnitedPlan(const TSweepOptions& before, const TSweepOptions& added);

// The plan lines without the shard's, which the shards of one plan share.
std::vector<std::string> UnshardedPlan(const std::vector<std::string>& plan);

std::string SweepHelpText();

}  // namespace trevolin
