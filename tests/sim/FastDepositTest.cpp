// The fast Deposit against the direct evaluation of every distance and root: the
// same values bit for bit, the same distances and marks, the same failures.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <ostream>
#include <utility>
#include <vector>

#include "Errors.h"
#include "TestHost.h"

namespace trevolin {
namespace {

using test::TWorldFixture;

struct TDepositCase {
  const char* Name;
  std::int32_t PanelWidth, PanelHeight;
  const char* CellSize;
  const char* Scaling;
  std::vector<std::pair<std::int32_t, std::int32_t>> Places;  // the agents' cells
  const char* RandomAgents;  // placed by the setup, before those of Places
  TDepositSettings Fast;     // how the fast world deposits
  bool NearTheTop = false;   // start values at the ends of the double range
};

void PrintTo(const TDepositCase& c, std::ostream* out) { *out << c.Name; }

// Every cell gets an uneven start value of its own, so that the sums round.
void FillField(TWorld& world, bool nearTheTop) {
  TRandomGenerator random(99);
  for (TCell& cell : world.Cells.Flat()) {
    cell.Value = random.RandomReal() * std::ldexp(1.0, random.Random(60) - 10);
    if (nearTheTop) cell.Value = random.Random(2) == 0 ? DBL_MAX : -DBL_MAX;
  }
}

void Build(TWorldFixture& f, const TDepositCase& c) {
  f.Host.PanelWidth = c.PanelWidth;
  f.Host.PanelHeight = c.PanelHeight;
  f.Host.EditSize = c.CellSize;
  f.Host.EditAnzAg = c.RandomAgents;
  f.Host.EDScale = c.Scaling;
  f.World.SetupWorld();
  for (const auto& [x, y] : c.Places) {
    TAgent agent;
    agent.GridX = x;
    agent.GridY = y;
    f.World.Agents.push_back(agent);
  }
  FillField(f.World, c.NearTheTop);
}

// The message of what Deposit raised, or empty.
std::string DepositFailure(TWorld& world) {
  try {
    world.Deposit();
  } catch (const ESimError& e) {
    return e.what();
  }
  return {};
}

void ExpectSameCells(const TWorld& fast, const TWorld& direct) {
  for (std::int32_t y = 0; y < direct.Rows; ++y) {
    for (std::int32_t x = 0; x < direct.Cols; ++x) {
      const TCell& a = fast.Cells[x][y];
      const TCell& b = direct.Cells[x][y];
      ASSERT_EQ(std::bit_cast<std::uint64_t>(a.Value), std::bit_cast<std::uint64_t>(b.Value))
          << "cell " << x << "," << y << ": " << a.Value << " vs " << b.Value;
      ASSERT_EQ(a.Distance, b.Distance) << "cell " << x << "," << y;
      ASSERT_EQ(a.Visited, b.Visited) << "cell " << x << "," << y;
    }
  }
}

class FastDepositTest : public ::testing::TestWithParam<TDepositCase> {};

TEST_P(FastDepositTest, GivesTheDirectValuesBitForBit) {
  const TDepositCase& c = GetParam();
  TWorldFixture fast;
  TWorldFixture direct;
  Build(fast, c);
  Build(direct, c);
  fast.World.DepositSettings = c.Fast;
  direct.World.DepositSettings.Direct = true;
  // Twice, so that the second deposit reuses the tables of the first.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(DepositFailure(fast.World), DepositFailure(direct.World));
    ExpectSameCells(fast.World, direct.World);
  }
}

constexpr TDepositSettings kOneCore{false, 1, 400000};
constexpr TDepositSettings kThreeBands{false, 3, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, FastDepositTest,
    ::testing::ValuesIn(std::vector<TDepositCase>{
        {"DefaultGridScatteredAgents", 404, 404, "4", "0.1", {}, "10", {}},
        {"CornersAndEdges", 404, 404, "4", "0.1", {{0, 0}, {100, 100}, {0, 100}, {100, 0}, {50, 50}}, "0", kOneCore},
        {"SharedCell", 404, 404, "10", "2.5", {{7, 7}, {7, 7}}, "0", {}},
        {"EvenCountsHalfwayAndBeyond", 404, 404, "10", "0.1", {{0, 0}, {20, 20}, {39, 1}}, "0", {}},
        {"OddGridNotSquare", 404, 120, "3", "7.3", {}, "7", {}},
        {"OneColumn", 4, 404, "4", "0.25", {{0, 5}, {0, 100}}, "0", {}},
        {"OneRow", 404, 4, "4", "0.001", {}, "3", {}},
        {"OneCell", 4, 4, "4", "3", {{0, 0}}, "0", {}},
        {"FinestGrid", 404, 404, "1", "0.1", {}, "3", {}},
        {"ThreeBandsOfRows", 404, 404, "4", "0.1", {}, "10", kThreeBands},
        {"MoreCoresThanRows", 404, 8, "4", "0.1", {}, "5", {false, 4, 1}},
        {"ManyAgentsTwoBands", 404, 404, "8", "0.1", {}, "100", {false, 2, 1000}},
        {"ZeroScaling", 404, 404, "4", "0", {}, "4", {}},
        {"NegativeZeroScaling", 404, 404, "4", "-0", {}, "4", {}},
        {"SmallestScaling", 404, 404, "4", "4.9e-324", {}, "4", {}},
        {"LargestScalingOnTheLargestValues", 404, 404, "6", "1.7976931348623157e308", {}, "6", kThreeBands, true},
        // A negative scaling fails at the first cell with a distance, after the
        // first agent's mark and before any value changes.
        {"NegativeScalingAgentAtTheCorner", 404, 404, "4", "-0.1", {{0, 0}, {9, 9}}, "0", {}},
        {"NegativeScalingAgentInside", 404, 404, "4", "-0.1", {{30, 40}, {9, 9}}, "0", {}},
        {"NegativeScalingOnOneCell", 4, 4, "4", "-2", {{0, 0}, {0, 0}}, "0", {}},
    }),
    [](const ::testing::TestParamInfo<TDepositCase>& info) { return info.param.Name; });

// Whole runs, through new worlds of other and equal geometries: the tables must
// follow every setup.
TEST(FastDepositRunTest, RunsStepForStepLikeTheDirectOne) {
  TWorldFixture fast;
  TWorldFixture direct;
  direct.World.DepositSettings.Direct = true;
  for (const char* cellSize : {"10", "7", "7", "4"}) {
    for (TWorldFixture* f : {&fast, &direct}) {
      f->Host.EditSize = cellSize;
      f->World.ClearWorld();
      f->World.SetupWorld();
    }
    for (int step = 0; step < 8; ++step) {
      fast.World.SimStep();
      direct.World.SimStep();
      ExpectSameCells(fast.World, direct.World);
      for (std::size_t i = 0; i < direct.World.Agents.size(); ++i) {
        ASSERT_EQ(fast.World.Agents[i].GridX, direct.World.Agents[i].GridX);
        ASSERT_EQ(fast.World.Agents[i].GridY, direct.World.Agents[i].GridY);
        ASSERT_EQ(fast.World.Agents[i].Heading, direct.World.Agents[i].Heading);
      }
    }
  }
}

}  // namespace
}  // namespace trevolin
