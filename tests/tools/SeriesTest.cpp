// The measures over time: trevolin-batch --series against the per-step record of
// the same run, and the tables a sweep makes of its runs' samples and of the
// pairs of runs beside the baseline, against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Baseline.h"
#include "BatchTestSupport.h"
#include "MeasureColumns.h"
#include "NumberConversion.h"
#include "SweepOptions.h"
#include "SweepPlan.h"
#include "SweepRecords.h"
#include "SweepSeries.h"

namespace trevolin {
namespace {

using test::Lines;
using test::ReadFile;
using test::RunBatch;
using test::TRunResult;
using test::With;

std::vector<std::string> Fields(const std::string& line) { return CsvFields(line); }

struct TSamplingCase {
  const char* Name;
  std::vector<std::string> Args;
  int Status;
  std::vector<std::int32_t> Steps;  // of the samples
};

void PrintTo(const TSamplingCase& c, std::ostream* out) { *out << c.Name; }

class SeriesSamplingTest : public test::TScratchTest,
                           public ::testing::WithParamInterface<TSamplingCase> {};

constexpr std::int64_t kAgents = 6;

const std::vector<TSamplingCase> kSampling = {
    {"every step", {"--steps", "10"}, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"K that does not divide the steps", {"--steps", "10", "--every", "4"}, 0, {4, 8, 10}},
    {"K that divides them", {"--steps", "12", "--every", "4"}, 0, {4, 8, 12}},
    // The seventh step overflows: the series ends with the sixth.
    {"a run that stops early", {"--steps", "30", "--every", "4", "--diffuse", "1e60"}, 1, {4, 6}},
};

INSTANTIATE_TEST_SUITE_P(Table, SeriesSamplingTest, ::testing::ValuesIn(kSampling));

// Each sample, worked out from the per-step record of the same run: the counts
// added up over its interval and over the run, the shares divided out, the
// spread subtracted.
TEST_P(SeriesSamplingTest, SamplesEveryKStepsAndTheLastAsThePerStepRecordAddsUp) {
  const TSamplingCase& c = GetParam();
  const TRunResult run = RunBatch(With({"--size", "40x40", "--agents", "6", "--seed", "7",
                                        "--dscale", "0.002", "--csv", In("steps.csv"),
                                        "--series", In("series.csv")},
                                       c.Args));
  ASSERT_EQ(run.Status, c.Status) << run.Err;
  const std::vector<std::string> steps = Lines(ReadFile(In("steps.csv")));
  const std::vector<std::string> series = Lines(ReadFile(In("series.csv")));
  ASSERT_EQ(series.size(), c.Steps.size() + 1);
  EXPECT_EQ(series[0], SampleHeader());
  EXPECT_EQ(series[0].rfind("step,visited_cells,visited_fraction,agent_steps,onto_visited,"
                            "reuse_share,run_reuse_share,random_turns,run_random_turns,"
                            "field_spread,interval_steps,follows_others,",
                            0),
            0u);
  const std::vector<std::string> columns = Fields(series[0]);
  const auto column = [&columns](const char* name) {
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                    columns.begin());
  };
  std::int64_t onto = 0, runOnto = 0, turns = 0, runTurns = 0, follows = 0, returns = 0;
  std::int32_t previous = 0;
  std::size_t sample = 0;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    const std::vector<std::string> step = Fields(steps[i]);
    onto += std::stoll(step[6]);
    turns += std::stoll(step[5]);
    follows += std::stoll(step[7]);
    returns += std::stoll(step[8]);
    const auto at = static_cast<std::int32_t>(i);
    if (sample >= c.Steps.size() || at != c.Steps[sample]) continue;
    runOnto += onto;
    runTurns += turns;
    const std::vector<std::string> s = Fields(series[++sample]);
    ASSERT_EQ(s.size(), columns.size()) << series[sample];
    const std::int64_t moves = kAgents * (at - previous);
    EXPECT_EQ(s[0], std::to_string(at));
    EXPECT_EQ(s[1], step[3]) << "visited cells at " << at;
    EXPECT_EQ(s[2], step[4]) << "visited fraction at " << at;
    EXPECT_EQ(s[3], std::to_string(moves));
    EXPECT_EQ(s[4], std::to_string(onto));
    EXPECT_EQ(std::stod(s[5]), static_cast<double>(onto) / static_cast<double>(moves)) << at;
    EXPECT_EQ(std::stod(s[6]), static_cast<double>(runOnto) / static_cast<double>(kAgents * at));
    EXPECT_EQ(s[7], std::to_string(turns));
    EXPECT_EQ(s[8], std::to_string(runTurns));
    EXPECT_EQ(BitsOf(StrToFloat(s[9], '.')),
              BitsOf(StrToFloat(step[2], '.') - StrToFloat(step[1], '.')))
        << "field spread at " << at;
    EXPECT_EQ(s[column("interval_steps")], std::to_string(at - previous));
    EXPECT_EQ(s[column("follows_others")], std::to_string(follows)) << at;
    EXPECT_EQ(s[column("returns_own")], std::to_string(returns)) << at;
    onto = 0;
    turns = 0;
    follows = 0;
    returns = 0;
    previous = at;
  }
  EXPECT_EQ(sample, c.Steps.size()) << "every sample after a step of the record";
}

// A sample whose every field holds a value of its own, no two alike, and the
// value each column shows of it, worked out by hand: a column that read another
// field, or another field's share, would show another value.
TMeasures DistinctMeasures() {
  TMeasures m;
  m.Step = 7;
  m.IntervalSteps = 11;
  m.Cells = 400;
  m.VisitedCells = 13;
  m.VisitedFraction = 0.3;
  m.AgentSteps = 80;
  m.OntoVisited = 20;
  m.FollowsOthers = 12;
  m.ReturnsOwn = 8;
  m.RandomTurns = 17;
  m.Revisits = 6;
  m.RevisitGaps = 27;
  m.RunAgentSteps = 320;
  m.RunOntoVisited = 200;
  m.RunFollowsOthers = 112;
  m.RunReturnsOwn = 88;
  m.RunRandomTurns = 19;
  m.RunRevisits = 24;
  m.RunRevisitGaps = 150;
  m.DistinctCells = 23;
  m.Concentration = TConcentration{0.41, 5.5, 0.43};
  m.RunConcentration = TConcentration{0.61, 9.5, 0.63};
  m.Trails = TTrailCells{29, 3, 21};
  m.Motion = TMotion{2.5, 1.25, 3.75, 0.75, 20.5, 2};
  m.GlobalMin = 1.0;
  m.GlobalMax = 9.0;
  m.Field = TFieldShape{1.5, 5.75, 0.875};
  return m;
}

struct TColumnValue {
  const char* Name;
  TMeasureValue Value;
};

const std::vector<TColumnValue> kDistinctColumns = {
    {"step", std::int64_t{7}},
    {"visited_cells", std::int64_t{13}},
    {"visited_fraction", 0.3},
    {"agent_steps", std::int64_t{80}},
    {"onto_visited", std::int64_t{20}},
    {"reuse_share", 0.25},       // 20 / 80
    {"run_reuse_share", 0.625},  // 200 / 320
    {"random_turns", std::int64_t{17}},
    {"run_random_turns", std::int64_t{19}},
    {"field_spread", Extended{8.0}},  // 9 - 1
    {"interval_steps", std::int64_t{11}},
    {"follows_others", std::int64_t{12}},
    {"follow_share", 0.15},      // 12 / 80
    {"run_follow_share", 0.35},  // 112 / 320
    {"returns_own", std::int64_t{8}},
    {"own_share", 0.1},         // 8 / 80
    {"run_own_share", 0.275},   // 88 / 320
    {"distinct_cells", std::int64_t{23}},
    {"revisit_time", 4.5},       // 27 / 6
    {"run_revisit_time", 6.25},  // 150 / 24
    {"visits_gini", 0.41},
    {"effective_cells", 5.5},
    {"top_share", 0.43},
    {"run_visits_gini", 0.61},
    {"run_effective_cells", 9.5},
    {"run_top_share", 0.63},
    {"gyration_mean", 2.5},
    {"gyration_least", 1.25},
    {"displacement_mean", 3.75},
    {"displacement_least", 0.75},
    {"msd", 20.5},
    {"trapped_agents", std::int64_t{2}},
    {"trail_cells", std::int64_t{29}},
    {"trail_groups", std::int64_t{3}},
    {"trail_largest", std::int64_t{21}},
    {"field_low", Extended{1.5}},
    {"field_high", Extended{5.75}},
    {"field_range", Extended{4.25}},  // 5.75 - 1.5
    {"field_contrast", 0.875},
};

TEST(SampleColumnsTest, EachColumnReadsItsOwnField) {
  const TMeasures m = DistinctMeasures();
  const std::vector<TMeasureColumn>& columns = SampleColumns();
  ASSERT_EQ(columns.size(), kDistinctColumns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TColumnValue& expected = kDistinctColumns[i];
    ASSERT_STREQ(columns[i].Name, expected.Name) << "column " << i;
    const TMeasureValue value = columns[i].Read(m);
    // The same kind of value too: a count, a double or an extended.
    EXPECT_EQ(value.index(), expected.Value.index()) << expected.Name;
    EXPECT_TRUE(value == expected.Value)
        << expected.Name << " shows " << MeasureText(value) << ", not " << MeasureText(expected.Value);
  }
}

// Without the cell measures, the motion or the field, their columns are empty.
TEST(SampleColumnsTest, ColumnsOfMeasuresNotTakenAreEmpty) {
  TMeasures m = DistinctMeasures();
  m.Concentration.reset();
  m.RunConcentration.reset();
  m.Motion.reset();
  m.Field.reset();
  m.Revisits = 0;
  m.RunAgentSteps = 0;
  for (const char* name :
       {"visits_gini", "effective_cells", "top_share", "run_visits_gini", "run_effective_cells",
        "run_top_share", "gyration_mean", "gyration_least", "displacement_mean",
        "displacement_least", "msd", "trapped_agents", "field_low", "field_high", "field_range",
        "field_contrast", "revisit_time", "run_reuse_share", "run_follow_share", "run_own_share"}) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(SampleColumn(name).Read(m))) << name;
  }
  EXPECT_EQ(MeasureText(SampleColumn("run_revisit_time").Read(m)), "6.25");
}

// row with empty fields after its own up to a row of header's width.
std::string Padded(std::string row, const std::string& header) {
  const std::size_t width = Fields(header).size();
  for (std::size_t fields = Fields(row).size(); fields < width; ++fields) row += ",";
  return row;
}

// A run's row of runs.csv, with what the tables read from it; the measures of
// its second half empty.
std::string RunRow(const TSweepPlan& plan, std::int64_t run, const std::string& status,
                   double visited, double reuse) {
  std::string row = std::to_string(run);
  for (const std::string& p : plan.Parameters(plan.Combination(run))) row += "," + p;
  return Padded(row + ",1,10," + status + ",0,1,5," + std::to_string(visited) + ",0,0," +
                    std::to_string(reuse),
                Lines(RunsCsv({})).front());
}

// A sample of run at step with its visited fraction; the other measures fixed,
// those after field_spread empty.
std::string SampleRow(std::int64_t run, std::int32_t step, const char* visited) {
  return Padded(std::to_string(run) + "," + std::to_string(step) + ",5," + visited +
                    ",10,5,0.5,0.5,1,1,2",
                "run," + SampleHeader());
}

TSweepPlan Plan(const std::vector<std::string>& args) {
  return TSweepPlan(ParseSweepOptions(With(args, {"--out", "unused"})));
}

// Three seeds, samples every 5 of 10 steps; the second seed stopped after step 7,
// its last sample (step 7) is no step of the plan's.
TEST(SeriesSummaryTest, GivesEachSampledStepTheSeedsThatReachedItAndTheirStatistics) {
  const TSweepPlan plan = Plan({"--steps", "10", "--every", "5", "--seeds", "3"});
  TRunRecords records;
  records[0] = {RunRow(plan, 0, "ok", 0.5, 0.5), "0,1", {SampleRow(0, 5, "0.2"), SampleRow(0, 10, "0.5")}};
  records[1] = {RunRow(plan, 1, "Floating point overflow", 0.45, 0.5), "1,1",
                {SampleRow(1, 5, "0.4"), SampleRow(1, 7, "0.45")}};
  records[2] = {RunRow(plan, 2, "ok", 0.7, 0.5), "2,1", {SampleRow(2, 5, "0.9"), SampleRow(2, 10, "0.7")}};
  const std::vector<std::string> rows = Lines(SeriesSummaryCsv(plan, EstimateSeries(plan, records)));
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::string> header = Fields(rows[0]);
  EXPECT_EQ(std::vector<std::string>(header.begin() + 10, header.begin() + 17),
            (std::vector<std::string>{"step", "seeds", "visited_fraction_mean", "visited_fraction_sd",
                                      "visited_fraction_se", "visited_fraction_ci_low",
                                      "visited_fraction_ci_high"}));
  // Step 5: 0.2, 0.4, 0.9 (mean 0.5, sd sqrt(0.13)); step 10: 0.5, 0.7 (mean 0.6,
  // sd sqrt(0.02), se 0.1, half-width 12.706204736 se).
  const std::vector<std::vector<std::string>> expected = {
      {"5", "3", "0.5", "0.3605551275", "0.2081665999", "-0.3956685895", "1.39566859"},
      {"10", "2", "0.6", "0.1414213562", "0.1", "-0.6706204736", "1.870620474"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::vector<std::string> row = Fields(rows[i + 1]);
    EXPECT_EQ(std::vector<std::string>(row.begin() + 10, row.begin() + 17), expected[i]);
  }
}

// Samples every 4 of 10 steps: the plan's last step is sampled too, and a run
// that stopped after step 6 adds only its step 4.
TEST(SeriesSummaryTest, KeepsThePlansLastStepWhereEveryDoesNotDivideTheSteps) {
  const TSweepPlan plan = Plan({"--steps", "10", "--every", "4", "--seeds", "2"});
  TRunRecords records;
  records[0] = {RunRow(plan, 0, "ok", 0.5, 0.5), "0,1",
                {SampleRow(0, 4, "0.2"), SampleRow(0, 8, "0.4"), SampleRow(0, 10, "0.5")}};
  records[1] = {RunRow(plan, 1, "Floating point overflow", 0.3, 0.5), "1,1",
                {SampleRow(1, 4, "0.6"), SampleRow(1, 6, "0.3")}};
  const std::vector<std::string> rows = Lines(SeriesSummaryCsv(plan, EstimateSeries(plan, records)));
  std::vector<std::vector<std::string>> stepsAndMeans;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> row = Fields(rows[i]);
    stepsAndMeans.push_back({row[10], row[11], row[12]});
  }
  EXPECT_EQ(stepsAndMeans, (std::vector<std::vector<std::string>>{
                               {"4", "2", "0.4"}, {"8", "1", "0.4"}, {"10", "1", "0.5"}}));
}

struct TBaselineCase {
  const char* Name;
  std::vector<double> Hill;    // final visited fraction, by seed
  std::vector<double> Random;
  int FailedRandomSeed;        // -1: none
  std::vector<std::string> Expected;  // pairs, mean, interval, verdict
};

void PrintTo(const TBaselineCase& c, std::ostream* out) { *out << c.Name; }

class BaselineTest : public ::testing::TestWithParam<TBaselineCase> {};

// Differences hill - random by seed, and their statistics worked out by hand.
const std::vector<TBaselineCase> kBaseline = {
    {"more", {0.5, 0.6, 0.7}, {0.2, 0.2, 0.3}, -1,  // 0.3, 0.4, 0.4
     {"3", "0.3666666667", "0.223244909", "0.5100884243", "more"}},
    {"less", {0.1, 0.0, 0.05}, {0.2, 0.2, 0.2}, -1,  // -0.1, -0.2, -0.15
     {"3", "-0.15", "-0.2742068856", "-0.02579311441", "less"}},
    {"no clear difference", {0.3, 0.2, 0.35}, {0.2, 0.4, 0.3}, -1,  // 0.1, -0.2, 0.05
     {"3", "-0.01666666667", "-0.4159359422", "0.3826026089", "no clear difference"}},
    // The second seed's baseline failed: two pairs, 0.3 and 0.4, sd sqrt(0.005).
    {"a failed run leaves its pair out", {0.5, 0.6, 0.7}, {0.2, 0.2, 0.3}, 1,
     {"2", "0.35", "-0.2853102368", "0.9853102368", "no clear difference"}},
};

INSTANTIATE_TEST_SUITE_P(Table, BaselineTest, ::testing::ValuesIn(kBaseline));

TEST_P(BaselineTest, PairsTheRunsBySeedAndJudgesTheMeanDifference) {
  const TBaselineCase& c = GetParam();
  const TSweepPlan plan = Plan({"--mode", "hill,random", "--seeds", "3"});
  TRunRecords records;
  for (std::int64_t seed = 0; seed < 3; ++seed) {
    const auto i = static_cast<std::size_t>(seed);
    records[seed] = {RunRow(plan, seed, "ok", c.Hill[i], 0.5), "", {}};
    records[3 + seed] = {RunRow(plan, 3 + seed, seed == c.FailedRandomSeed ? "Floating point overflow" : "ok",
                                c.Random[i], 0.5),
                         "", {}};
  }
  const std::optional<std::string> table = BaselineCsv(plan, records);
  ASSERT_TRUE(table);
  const std::vector<std::string> rows = Lines(*table);
  ASSERT_EQ(rows.size(), 2u) << "one row, for hill";
  const std::vector<std::string> header = Fields(rows[0]);
  const std::vector<std::string> row = Fields(rows[1]);
  ASSERT_EQ(row.size(), header.size());
  EXPECT_EQ(std::vector<std::string>(header.begin() + 10, header.begin() + 17),
            (std::vector<std::string>{"first_run", "baseline_first_run", "visited_fraction_pairs",
                                      "visited_fraction_diff_mean", "visited_fraction_diff_ci_low",
                                      "visited_fraction_diff_ci_high", "visited_fraction_verdict"}));
  EXPECT_EQ(row[4], "hill");
  EXPECT_EQ(row[10] + "/" + row[11], "0/3");
  EXPECT_EQ(std::vector<std::string>(row.begin() + 12, row.begin() + 17), c.Expected);
  // The reuse shares are equal run by run: no difference at all.
  const auto reuse = std::find(header.begin(), header.end(), "reuse_share_verdict");
  ASSERT_NE(reuse, header.end());
  EXPECT_EQ(row[static_cast<std::size_t>(reuse - header.begin())], "no clear difference");
}

TEST(BaselineTest, NeedsTheBaselineAndASteeringMode) {
  TRunRecords none;
  EXPECT_FALSE(BaselineCsv(Plan({"--mode", "hill,roulette"}), none));
  EXPECT_FALSE(BaselineCsv(Plan({"--mode", "random"}), none));
  EXPECT_FALSE(BaselineCsv(Plan({"--threshold", "90,157"}), none));
  EXPECT_TRUE(BaselineCsv(Plan({"--mode", "random,roulette", "--threshold", "90,157"}), none));
}

}  // namespace
}  // namespace trevolin
