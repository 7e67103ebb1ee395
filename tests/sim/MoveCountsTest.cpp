// The move phase's counts: agents that turned at random because their sensed sum
// was too weak, and agents that stepped onto an already visited cell.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "TestHost.h"

namespace trevolin {
namespace {

using test::TWorldFixture;

// Agent A stands on (10, 10) and agent B on (30, 30) of a 40 x 40 grid, both
// heading 0, without noise. Eight samples of 1.0 add up to more than 3 and A
// steers by them: equal shares take the first candidate, one cell to the left.
// Eight samples of 0.1 do not, and the agent turns at random.
struct TCountCase {
  const char* Name;
  double AroundA, AroundB;  // every value around each agent
  std::vector<std::pair<std::int32_t, std::int32_t>> Marks;  // visited cells
  bool MarkAll;
  TMoveCounts Expected;
};

void PrintTo(const TCountCase& c, std::ostream* out) { *out << c.Name; }

class MoveCountsTest : public ::testing::TestWithParam<TCountCase> {};

TEST_P(MoveCountsTest, CountsTheLastMovePhase) {
  const TCountCase& c = GetParam();
  TWorldFixture f;
  f.Host.EditSize = "10";
  f.Host.EditAnzAg = "0";
  f.Host.ENoise = "0";
  f.World.SetupWorld();
  for (std::int32_t y = 0; y < 40; ++y) {
    for (std::int32_t x = 0; x < 40; ++x) {
      TCellRef cell = f.World.Cells[x][y];
      cell.Value = (x >= 25 && y >= 25) ? c.AroundB : c.AroundA;
      cell.Visited = c.MarkAll ? 1 : 0;
    }
  }
  for (const auto& [x, y] : c.Marks) f.World.Cells[x][y].Visited = 1;
  for (const std::int32_t place : {10, 30}) {
    TAgent agent;
    agent.GridX = place;
    agent.GridY = place;
    f.World.Agents.push_back(agent);
  }
  f.World.MoveCounts = {99, 99};  // nothing carries over from an earlier phase
  f.World.MoveAgents();
  EXPECT_EQ(f.World.MoveCounts.RandomTurns, c.Expected.RandomTurns);
  EXPECT_EQ(f.World.MoveCounts.OntoVisited, c.Expected.OntoVisited);
}

// Every cell B can step to.
std::vector<std::pair<std::int32_t, std::int32_t>> AroundB() {
  std::vector<std::pair<std::int32_t, std::int32_t>> cells;
  for (std::int32_t y = 29; y <= 31; ++y)
    for (std::int32_t x = 29; x <= 31; ++x) cells.emplace_back(x, y);
  return cells;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveCountsTest,
    ::testing::ValuesIn(std::vector<TCountCase>{
        {"BothSteerNothingVisited", 1.0, 1.0, {}, false, {0, 0}},
        {"WeakSumTurnsAtRandom", 1.0, 0.1, {}, false, {1, 0}},
        {"StepOntoAMark", 1.0, 0.1, {{9, 10}}, false, {1, 1}},
        {"MarksBesideTheStepDoNotCount", 1.0, 1.0, {{10, 10}, {11, 10}, {9, 9}}, false, {0, 0}},
        {"RandomStepOntoMarks", 1.0, 0.1, AroundB(), false, {1, 1}},
        {"BothWeakEverythingVisited", 0.1, 0.1, {}, true, {2, 2}},
    }),
    [](const ::testing::TestParamInfo<TCountCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace trevolin
