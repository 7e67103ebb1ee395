// trevolin-sweep's command line: lists and ranges of every kind of run option,
// the order the runs are numbered in, the dry run, and every kind of bad input
// with its one-line message and exit status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "BatchOptions.h"
#include "BatchTestSupport.h"
#include "SweepOptions.h"
#include "SweepPlan.h"
#include "ValueList.h"

namespace trevolin {
namespace {

using test::RunSweep;
using test::TRunResult;

// Looks an option up by its command-line spelling, dashes included. An unknown name throws, so a
// misspelt row in a table fails its test instead of checking the wrong option. The result is a
// reference into what RunOptions() returns, so that list has to outlive the call.
const TRunOption& Option(const std::string& name) {
  for (const TRunOption& option : RunOptions()) {
    if (name == option.Option.Name) return option;
  }
  throw std::logic_error("no option " + name);
}

// Text is the value as a user would type it after Option. Values holds the expanded texts in
// order, in their normalised spelling.
struct TValuesCase {
  const char* Option;
  const char* Text;
  std::vector<std::string> Values;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the same namespace as
// the case type. It makes a failing row show its option and text.
void PrintTo(const TValuesCase& c, std::ostream* out) { *out << c.Option << " " << c.Text; }

class SweepValuesTest : public ::testing::TestWithParam<TValuesCase> {};

// The comparison is between strings, not numbers, so it checks spelling as well as value: "045"
// has to come back as "45", and "1e3" as "1000".
TEST_P(SweepValuesTest, ExpandsToTheTextsTheRunsReceive) {
  EXPECT_EQ(ExpandValues(Option(GetParam().Option), GetParam().Text), GetParam().Values);
}

// A range includes its end only when a step lands on it: 10:40:10 reaches 40, while 5:12:5 stops
// at 10 because 15 would pass 12. Equal ends give one value whatever the step, and a negative step
// counts down. Lists and ranges mix, so 0.05,0.1:0.3:0.1 gives 0.05 followed by the three values
// of the range.
INSTANTIATE_TEST_SUITE_P(
    Table, SweepValuesTest,
    ::testing::ValuesIn(std::vector<TValuesCase>{
        {"--threshold", "45,90,157", {"45", "90", "157"}},
        {"--threshold", "045", {"45"}},
        {"--agents", "10:40:10", {"10", "20", "30", "40"}},
        {"--agents", "5:12:5", {"5", "10"}},
        {"--agents", "7:7:3", {"7"}},
        {"--wiggle", "30:0:-15", {"30", "15", "0"}},
        // Counted exactly: 0.15, not 0.15000000000000002.
        {"--dscale", "0.05:0.2:0.05", {"0.05", "0.1", "0.15", "0.2"}},
        {"--dscale", "0:1e-1:2.5e-2", {"0", "0.025", "0.05", "0.075", "0.1"}},
        {"--diffuse", "0.3:0.1:-0.1", {"0.3", "0.2", "0.1"}},
        {"--diffuse", "0.10,1e-3,.5,-2", {"0.1", "0.001", "0.5", "-2"}},
        {"--noise", "1e3,4.0", {"1000", "4"}},
        {"--dscale", "0.05,0.1:0.3:0.1", {"0.05", "0.1", "0.2", "0.3"}},
        {"--mode", "hill,random,roulette", {"hill", "random", "roulette"}},
        {"--size", "100x100,80x60", {"100x100", "80x60"}},
        {"--steps", "0:2000:1000", {"0", "1000", "2000"}},
    }));

// Two thresholds, two modes and two seeds make 8 runs. The seed changes on every run, the mode
// every 2 and the threshold every 4. Run 5 is 1*4 + 0*2 + 1, which is the second threshold, the
// first mode and the second seed: 90, hill, 8.
TEST(SweepPlanTest, NumbersTheRunsLastOptionFastestSeedsInnermost) {
  const TSweepOptions options =
      ParseSweepOptions({"--threshold", "45,90", "--mode", "hill,random", "--seeds", "2",
                         "--seed", "7", "--out", "unused"});
  const TSweepPlan plan(options);
  // This has to be an ASSERT: the loop below indexes expected by run number, and a plan with more
  // than 8 runs would read past its end.
  ASSERT_EQ(plan.Runs(), 8);
  const std::vector<std::vector<std::string>> expected = {
      {"45", "hill", "7"},  {"45", "hill", "8"},  {"45", "random", "7"}, {"45", "random", "8"},
      {"90", "hill", "7"},  {"90", "hill", "8"},  {"90", "random", "7"}, {"90", "random", "8"},
  };
  for (std::int64_t run = 0; run < plan.Runs(); ++run) {
    const TBatchOptions settings = plan.RunSettings(run);
    // Runs that differ only in their seed share one combination, so the seed is read from the
    // settings instead. Indexes 2 and 4 are the threshold and the mode in the fixed order of the
    // parameters, which the full list at the end of this test spells out. A new option placed
    // before them would shift both.
    const std::vector<std::string> parameters = plan.Parameters(plan.Combination(run));
    EXPECT_EQ((std::vector<std::string>{parameters[2], parameters[4], std::to_string(*settings.Seed)}),
              expected[static_cast<std::size_t>(run)])
        << "run " << run;
    // The texts and the typed settings are checked separately, so a run cannot be labelled with
    // one value and carried out with another. The mode check can treat everything but hill as
    // random because only those two are swept here.
    EXPECT_EQ(settings.Parameters.Threshold, std::stoi(parameters[2]));
    EXPECT_EQ(settings.Parameters.Mode, parameters[4] == "hill" ? TSteering::HillClimb : TSteering::Random);
  }
  // The options not given keep trevolin-batch's defaults.
  EXPECT_EQ(plan.Parameters(0), (std::vector<std::string>{"10", "4", "45", "0", "hill", "0.04", "4",
                                                          "0.1", "404x404", "1000"}));
}

// Three dscale values, two modes and three seeds make 18 runs, which four shards cannot share
// equally; shard 1 gets 5. The mode is printed before dscale although it was typed after it, so
// the output follows the order of the parameters, not of the command line. No --out is given, so a
// dry run must work without one.
TEST(SweepPlanTest, ADryRunNamesTheRunsAndTheVariedParameters) {
  const TRunResult result = RunSweep({"--dscale", "0.05:0.15:0.05", "--mode", "hill,random",
                                      "--seeds", "3", "--shard", "1/4", "--dry-run"});
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out,
            "runs: 18\n"
            "runs in shard 1/4: 5\n"
            "mode: hill,random\n"
            "dscale: 0.05,0.1,0.15\n"
            "seeds: 1..3\n");
}

// A and B are two command lines without --out, which the test adds itself. An empty list stands
// for all defaults.
struct TSamePlanCase {
  std::vector<std::string> A;
  std::vector<std::string> B;
  bool Same;
};

void PrintTo(const TSamePlanCase& c, std::ostream* out) {
  for (const std::string& arg : c.A) *out << arg << ' ';
  *out << "vs";
  for (const std::string& arg : c.B) *out << ' ' << arg;
}

class SamePlanTest : public ::testing::TestWithParam<TSamePlanCase> {};

// The two sides get different output folders, so every row expected to be the same also shows that
// --out plays no part in the comparison.
TEST_P(SamePlanTest, PlansAreTheSameWhenTheirRunsAndFilesAre) {
  std::vector<std::string> a = GetParam().A;
  std::vector<std::string> b = GetParam().B;
  a.insert(a.end(), {"--out", "one"});
  b.insert(b.end(), {"--out", "two"});
  EXPECT_EQ(SamePlan(ParseSweepOptions(a), ParseSweepOptions(b)), GetParam().Same);
  // Swapping the sides checks that the answer does not depend on which plan comes first.
  EXPECT_EQ(SamePlan(ParseSweepOptions(b), ParseSweepOptions(a)), GetParam().Same);
}

// Plans are compared by their expanded values, so a range equals the list it stands for, and a
// default equals the same value given explicitly: --noise 4.0 matches a line without --noise. The
// order of values counts, since 30,60 and 60,30 number their runs differently. Job count, resuming
// and dry running do not count, but the shard does.
INSTANTIATE_TEST_SUITE_P(
    Table, SamePlanTest,
    ::testing::ValuesIn(std::vector<TSamePlanCase>{
        {{"--threshold", "30:60:30"}, {"--threshold", "30,60"}, true},
        {{"--dscale", "0.05:0.1:0.05", "--noise", "4.0"}, {"--dscale=.05,1e-1"}, true},
        {{}, {"--steps", "1000", "--mode", "hill", "--seeds", "1", "--seed", "1"}, true},
        {{"--jobs", "1", "--resume"}, {"--jobs", "2", "--dry-run"}, true},
        {{"--threshold", "30,60"}, {"--threshold", "60,30"}, false},
        {{"--steps", "100"}, {"--steps", "101"}, false},
        {{"--seeds", "2"}, {}, false},
        {{"--seed", "2"}, {}, false},
        {{"--per-step"}, {}, false},
        // The pictures' options draw the same runs.
        {{"--thumb", "64"}, {}, true},
        {{"--heat", "follow_share"}, {"--heat", "trapped"}, true},
        {{"--shard", "0/2"}, {"--shard", "1/2"}, false},
    }));

// Args may hold @ as well, with the same meaning as in Message.
struct TBadCase {
  std::vector<std::string> Args;
  const char* Message;  // after "trevolin-sweep: ", before " (see --help)"; @ is the scratch folder
};

void PrintTo(const TBadCase& c, std::ostream* out) { *out << c.Message; }

// TestWithParam would bring in a second ::testing::Test base beside the one from TScratchTest, so
// only the parameter interface is added here.
class SweepBadInputTest : public test::TScratchTest,
                          public ::testing::WithParamInterface<TBadCase> {};

TEST_P(SweepBadInputTest, StopsBeforeAnyRunWithOneLineNamingItAndStatus2) {
  // A regular file for the rows that need a path that exists but is not a folder. The temporary
  // stream closes at the end of the statement, so the file is complete before the command runs.
  std::ofstream(In("plain-file")) << "x";
  const TRunResult result = RunSweep(Resolved(GetParam().Args));
  EXPECT_EQ(result.Status, 2);
  EXPECT_EQ(result.Out, "");
  // The whole text is compared, so a second line or a stray warning fails the row too.
  EXPECT_EQ(result.Err, "trevolin-sweep: " + Resolved(GetParam().Message) + " (see --help)\n");
  // Bad input must be caught before the output folder is made, so a mistyped command leaves
  // nothing behind to clean up.
  EXPECT_FALSE(std::filesystem::exists(In("out")));
}

// Each value is checked after expansion, which is why 5:10:2.5 is reported by its second value,
// 7.5. Duplicates are found after normalising: 0:20:10,010 expands to 0, 10, 20 and then 10 again.
// The run limit applies to the product: 100,000 agent counts times 181 thresholds is 18,100,000.
// The seed row starts at the largest unsigned 64-bit number, so a second seed has nowhere to go.
INSTANTIATE_TEST_SUITE_P(
    Table, SweepBadInputTest,
    ::testing::ValuesIn(std::vector<TBadCase>{
        {{"--out", "@out", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--out", "@out", "--png", "a.png"}, "unknown option '--png'"},
        {{"--out", "@out", "--sheet", "heat"}, "--sheet: 'heat' is not field or visits"},
        {{"--out", "@out", "--threshold", ""}, "--threshold: no value"},
        {{"--out", "@out", "--threshold", "45,,90"}, "--threshold: an empty value in '45,,90'"},
        {{"--out", "@out", "--mode", "hill,"}, "--mode: an empty value in 'hill,'"},
        {{"--out", "@out", "--dscale", "0.1:0.2:0"}, "--dscale: the range '0.1:0.2:0' has a zero step"},
        {{"--out", "@out", "--dscale", "0.2:0.1:0.05"},
         "--dscale: the range '0.2:0.1:0.05' steps away from its end"},
        {{"--out", "@out", "--agents", "1:5"}, "--agents: '1:5' is not FROM:TO:STEP"},
        {{"--out", "@out", "--agents", "1:x:1"}, "--agents: 'x' is not a number"},
        {{"--out", "@out", "--threshold", "0:200:50"}, "--threshold: 200 is not in 0..180"},
        {{"--out", "@out", "--agents", "5:10:2.5"}, "--agents: '7.5' is not a valid integer value"},
        {{"--out", "@out", "--mode", "hill,climb"}, "--mode: 'climb' is not hill, roulette or random"},
        {{"--out", "@out", "--size", "10x10:20x20:1"}, "--size: '10:20x20:1' is not a valid integer value"},
        {{"--out", "@out", "--noise", "1e400"}, "--noise: '1e400' is beyond the range of a double"},
        {{"--out", "@out", "--agents", "0:99999:1", "--threshold", "0:180:1"},
         "the plan has more than 1,000,000 runs"},
        // A value given twice would run the same runs twice under two numbers.
        {{"--out", "@out", "--dscale", "0.1,0.10,1e-1"}, "--dscale: the value 0.1 is given more than once"},
        {{"--out", "@out", "--threshold", "30,30"}, "--threshold: the value 30 is given more than once"},
        {{"--out", "@out", "--diffuse", "-0,0"}, "--diffuse: the value 0 is given more than once"},
        {{"--out", "@out", "--wiggle", "0:20:10,010"}, "--wiggle: the value 10 is given more than once"},
        {{"--out", "@out", "--mode", "hill,random,hill"}, "--mode: the value hill is given more than once"},
        {{"--out", "@out", "--size", "40x40,040x40"}, "--size: the value 40x40 is given more than once"},
        {{"--out", "@out", "--threshold", "45, 90"}, "--threshold: ' 90' is not a valid integer value"},
        {{"--out", "@out", "--dscale", "0.1 ,0.2"}, "--dscale: '0.1 ' is not a valid floating point value"},
        {{"--out", "@out", "--steps", "1: 3:1"}, "--steps: ' 3' is not a number"},
        {{"--out", "@out", "--seeds", " 2"}, "--seeds: ' 2' is not a valid integer value"},
        {{"--out", "@out", "--seeds", "0"}, "--seeds: 0 is not in 1..1000000"},
        {{"--out", "@out", "--seed", "18446744073709551615", "--seeds", "2"},
         "--seeds: the last seed would pass 18446744073709551615"},
        {{"--out", "@out", "--shard", "3/3"}, "--shard: 3 is not in 0..2"},
        {{"--out", "@out", "--shard", "1"}, "--shard: '1' is not K/N"},
        {{"--out", "@out", "--jobs", "0"}, "--jobs: 0 is not in 1..1024"},
        {{"--out", "@out", "--threshold", "30", "--threshold", "60"}, "--threshold is given more than once"},
        {{"--out", "@out", "--resume", "--out", "@out"}, "--out is given more than once"},
        {{"--out", "@out", "--thumb", "8"}, "--thumb: 8 is not in 16..1024"},
        {{"--threshold", "45"}, "--out DIR is required"},
        {{"--out", "@plain-file/out"},
         "--out: cannot make the folder '@plain-file/out': Not a directory"},
        {{"--out", "@out", "--resume"}, "--resume: '@out' holds no sweep"},
        {{"merge", "@out"}, "merge: --out DIR is required"},
        {{"merge", "--out", "@out"}, "merge: no shard folders given"},
        {{"merge", "--out", "@out", "--out=@out", "@plain-file"}, "--out is given more than once"},
        {{"merge", "--out", "@out", "@plain-file"}, "merge: '@plain-file' holds no sweep"},
    }));

// Looks for fragments rather than the full help text, so wording and layout can change freely
// while each listed option, file name and term stays mentioned.
TEST(SweepHelpTest, DocumentsEveryOptionTheFilesAndTheExitStatuses) {
  const TRunResult result = RunSweep({"--help"});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Err, "");
  for (const char* text :
       {"--agents N", "--cell-size N", "--threshold DEG", "--wiggle DEG", "--mode hill|roulette|random",
        "--diffuse X", "--noise X", "--dscale X", "--size WxH", "--steps N", "--seeds N", "--seed S",
        "--per-step", "--thumb PX", "--heat MEASURE", "--shard K/N", "--out DIR", "--jobs N", "--resume", "--dry-run",
        "--version", "in use by another sweep",
        "merge --out DIR SHARD_DIR...", "FROM:TO:STEP", "baseline", "runs.csv", "summary.csv",
        "pictures/", "sheet.png", "heatmap.png", "timings.csv", "plan.txt", "Exit status: 0"}) {
    // EXPECT lets the loop go on, so one run reports every missing fragment by name.
    EXPECT_NE(result.Out.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace trevolin
