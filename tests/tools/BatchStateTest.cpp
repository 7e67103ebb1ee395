// trevolin-batch's kept worlds: a run that goes on from the state another run
// kept equals one run of all the steps; the file's options are the run's, and a
// bad file is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "Sha256.h"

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

// Where the state of a world file, after the empty line that ends its options,
// holds what the test changes: CellSize, HalfCell, Cols, Rows and StepCount as
// 32-bit numbers, GlobalMax and GlobalMin in ten bytes each, then the count of
// the agents and the first agent, its column and its row first.
constexpr std::size_t kColsAt = 8;
constexpr std::size_t kRowsAt = 12;
constexpr std::size_t kAgentCountAt = 40;
constexpr std::size_t kFirstColumnAt = 48;
constexpr std::size_t kFirstRowAt = 52;

template <class T>
T NumberAt(const std::string& bytes, std::size_t at) {
  T value{};
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

template <class T>
void PutNumberAt(std::string& bytes, std::size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Where the first agent of kWorld stands in its kept file: a column or a row.
struct TAgentPlace {
  const char* Name;
  std::size_t At;  // kFirstColumnAt or kFirstRowAt
  // The agent's column or row: kWorld's grid is 30 x 25 cells.
  std::int32_t Place;
  bool Loads;
};

void PrintTo(const TAgentPlace& c, std::ostream* os) { *os << c.Name; }

class BatchAgentPlaceTest : public test::TScratchTest,
                            public ::testing::WithParamInterface<TAgentPlace> {};

// The file is rewritten whole, its checksum made anew over its changed content:
// only where the agent stands can tell the file from a kept world.
TEST_P(BatchAgentPlaceTest, LoadsAnAgentOnTheGridAndRefusesOneOffIt) {
  const TAgentPlace& c = GetParam();
  ASSERT_EQ(RunBatch(With(kWorld, {"--steps", "2", "--state-out", In("kept.trv")})).Status, 0);
  const std::string kept = ReadFile(In("kept.trv"));
  ASSERT_EQ(kept.rfind("Trevolin world\nversion 1\nbytes ", 0), 0u);
  // Four header lines: the first, the version, the size and the checksum.
  std::size_t contentAt = 0;
  for (int line = 0; line < 4; ++line) contentAt = kept.find('\n', contentAt) + 1;
  std::string content = kept.substr(contentAt);
  const std::size_t stateAt = content.find("\n\n") + 2;
  ASSERT_GT(stateAt, 1u);
  ASSERT_GT(content.size(), stateAt + kFirstRowAt + 4);
  ASSERT_EQ(NumberAt<std::int32_t>(content, stateAt + kColsAt), 30);
  ASSERT_EQ(NumberAt<std::int32_t>(content, stateAt + kRowsAt), 25);
  ASSERT_EQ(NumberAt<std::uint64_t>(content, stateAt + kAgentCountAt), 6u);
  PutNumberAt(content, stateAt + c.At, c.Place);
  std::ofstream(In("moved.trv"), std::ios::binary)
      << "Trevolin world\nversion 1\nbytes " << content.size() << "\nsha256 " << Sha256Hex(content)
      << "\n" << content;

  // To the kept step: the world is loaded, and no step taken that an agent off
  // the grid would send astray.
  const TRunResult result = RunBatch({"--state-in", In("moved.trv"), "--steps", "2"});
  if (c.Loads) {
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    EXPECT_NE(result.Out.find("steps completed: 2\n"), std::string::npos) << result.Out;
  } else {
    EXPECT_NE(result.Status, 0);
    EXPECT_NE(result.Err.find("'" + In("moved.trv") + "' is damaged"), std::string::npos)
        << result.Err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchAgentPlaceTest,
    ::testing::Values(TAgentPlace{"FirstColumn", kFirstColumnAt, 0, true},
                      TAgentPlace{"LastColumn", kFirstColumnAt, 29, true},
                      TAgentPlace{"LastRow", kFirstRowAt, 24, true},
                      TAgentPlace{"OnePastTheLastColumn", kFirstColumnAt, 30, false},
                      TAgentPlace{"OnePastTheLastRow", kFirstRowAt, 25, false},
                      TAgentPlace{"ColumnBeforeTheFirst", kFirstColumnAt, -1, false}),
    [](const ::testing::TestParamInfo<TAgentPlace>& info) { return info.param.Name; });

}  // namespace
}  // namespace trevolin
