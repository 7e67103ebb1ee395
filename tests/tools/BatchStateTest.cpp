// trevolin-batch's kept worlds: a run that goes on from the state another run
// kept equals one run of all the steps; the file's options are the run's, and a
// bad file is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"

namespace trevolin {
namespace {

using test::Lines;
using test::ReadFile;
using test::RunBatch;
using test::TRunResult;
using test::With;

const std::vector<std::string> kWorld = {"--size", "60x50", "--agents", "6", "--seed", "7",
                                         "--cell-size", "2", "--mode", "roulette"};

// The last count lines of text.
std::vector<std::string> LastLines(const std::string& text, std::size_t count) {
  const std::vector<std::string> lines = Lines(text);
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

struct TContinuation {
  const char* Name;
  int Kept;    // steps of the run that keeps its state
  int Steps;   // of the run from the setup, which the continued run reaches
  std::vector<std::string> Sampling;  // of both runs, for the series
};

void PrintTo(const TContinuation& c, std::ostream* os) { *os << c.Name; }

class BatchStateTest : public test::TScratchTest,
                       public ::testing::WithParamInterface<TContinuation> {};

TEST_P(BatchStateTest, ARunGoingOnFromAKeptStateEqualsOneRunOfAllTheSteps) {
  const TContinuation& c = GetParam();
  const auto run = [this, &c](std::vector<std::string> args, const std::string& name, int steps) {
    args = With(args, {"--steps", std::to_string(steps), "--csv", In(name + ".csv"), "--png",
                       In(name + ".png"), "--series", In(name + "-series.csv")});
    const TRunResult result = RunBatch(With(args, c.Sampling));
    ASSERT_EQ(result.Status, 0) << result.Err;
  };
  run(kWorld, "whole", c.Steps);
  run(With(kWorld, {"--state-out", In("kept.trv")}), "first", c.Kept);
  run({"--state-in", In("kept.trv")}, "rest", c.Steps);

  const auto rest = static_cast<std::size_t>(c.Steps - c.Kept);
  const std::vector<std::string> record = Lines(ReadFile(In("rest.csv")));
  ASSERT_EQ(record.size(), rest + 1);
  EXPECT_EQ(record.front(), Lines(ReadFile(In("whole.csv"))).front());
  EXPECT_EQ(LastLines(ReadFile(In("rest.csv")), rest), LastLines(ReadFile(In("whole.csv")), rest));
  EXPECT_EQ(ReadFile(In("rest.png")), ReadFile(In("whole.png")));
  // The samples after the kept step, the last one among them.
  const std::size_t samples = Lines(ReadFile(In("rest-series.csv"))).size() - 1;
  EXPECT_EQ(LastLines(ReadFile(In("rest-series.csv")), samples),
            LastLines(ReadFile(In("whole-series.csv")), samples));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchStateTest,
    ::testing::Values(TContinuation{"FromTheMiddle", 9, 21, {}},
                      TContinuation{"FromTheSetup", 0, 8, {}},
                      TContinuation{"FromASampledStep", 12, 23, {"--every", "4"}},
                      TContinuation{"ToTheKeptStep", 10, 10, {}}),
    [](const ::testing::TestParamInfo<TContinuation>& info) { return info.param.Name; });

class BatchStateOptionTest : public test::TScratchTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(BatchStateOptionTest, RefusesAnOptionThatWouldSetUpTheWorld) {
  ASSERT_EQ(RunBatch(With(kWorld, {"--steps", "2", "--state-out", In("kept.trv")})).Status, 0);
  const std::string option = GetParam();
  const TRunResult result = RunBatch({"--state-in", In("kept.trv"), option, "3"});
  EXPECT_EQ(result.Status, 2);
  EXPECT_EQ(result.Err, "trevolin-batch: " + option +
                            ": the world and its options come from --state-in (see --help)\n");
}

INSTANTIATE_TEST_SUITE_P(Table, BatchStateOptionTest,
                         ::testing::Values("--agents", "--cell-size", "--seed", "--threshold",
                                           "--diffuse"));

class BatchBadStateTest : public test::TScratchTest {};

TEST_F(BatchBadStateTest, RefusesADamagedFile) {
  ASSERT_EQ(RunBatch(With(kWorld, {"--steps", "2", "--state-out", In("kept.trv")})).Status, 0);
  std::string bytes = ReadFile(In("kept.trv"));
  bytes[bytes.size() - 5] ^= 0x10;
  std::ofstream(In("bad.trv"), std::ios::binary) << bytes;
  const TRunResult result = RunBatch({"--state-in", In("bad.trv"), "--steps", "4"});
  EXPECT_EQ(result.Status, 2);
  EXPECT_EQ(result.Err, "trevolin-batch: --state-in: '" + In("bad.trv") + "' is damaged (see --help)\n");
}

}  // namespace
}  // namespace trevolin
