// The chemical field: diffusion, deposit, extremes and the level update.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "Calcer.h"
#include "Errors.h"
#include "TestHost.h"

namespace trevolin {
namespace {

using test::TWorldFixture;

// A cols x rows grid whose values are given row by row.
TCellList GridOf(std::int32_t cols, std::int32_t rows, const std::vector<double>& values) {
  TCellList grid;
  grid.Resize(cols, rows);
  for (std::size_t i = 0; i < values.size(); ++i) grid.Flat()[i].Value = values[i];
  return grid;
}

TEST(DiffuseTest, AddsStrengthTimesTheNeighbourMean) {
  // The worked neighbourhood, in the middle of a 5 x 5 grid of zeros.
  TCellList grid = GridOf(5, 5, std::vector<double>(25, 0.0));
  const double hood[3][3] = {{0, 2, 4}, {1, 1.5, 3}, {0.5, 2.5, 5}};
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx) grid[1 + dx][1 + dy].Value = hood[dy][dx];
  TLimbo buffer;
  buffer.Resize(5, 5);
  Diffuse(5, 5, buffer, 0.04, grid);
  EXPECT_EQ(buffer[2][2], Extended{18.0} / 8.0 * 0.04);
  EXPECT_EQ(grid[2][2].Value, 1.59);
  // Every neighbour's increment comes from the values before the pass.
  EXPECT_EQ(grid[1][1].Value, static_cast<double>((2 + 1 + Extended{1.5}) / 8.0 * 0.04));
}

TEST(DiffuseTest, NeighboursWrapAroundTheEdges) {
  TCellList grid = GridOf(4, 3, std::vector<double>(12, 0.0));
  grid[3][2].Value = 8.0;  // the bottom-right corner is a neighbour of (0, 0)
  TLimbo buffer;
  buffer.Resize(4, 3);
  Diffuse(4, 3, buffer, 1.0, grid);
  EXPECT_EQ(grid[0][0].Value, 1.0);
  EXPECT_EQ(grid[0][1].Value, 1.0);
  EXPECT_EQ(grid[1][1].Value, 0.0);
  EXPECT_EQ(grid[3][2].Value, 8.0);
}

TEST(DiffuseTest, NarrowGridsMeetNeighboursMoreThanOnce) {
  // One column: 3 x the row before + 2 x the own value + 3 x the row after.
  TCellList column = GridOf(1, 3, {1.0, 10.0, 100.0});
  TLimbo buffer;
  buffer.Resize(1, 3);
  Diffuse(1, 3, buffer, 8.0, column);
  EXPECT_EQ(buffer[0][1], Extended{3 * 1.0 + 2 * 10.0 + 3 * 100.0});
  EXPECT_EQ(column[0][1].Value, 10.0 + 323.0);
  // Two columns: each neighbour column is met three times on each side.
  TCellList two = GridOf(2, 1, {1.0, 4.0});
  buffer.Resize(2, 1);
  Diffuse(2, 1, buffer, 8.0, two);
  EXPECT_EQ(buffer[0][0], Extended{6 * 4.0 + 2 * 1.0});
}

TEST(DiffuseTest, StrengthZeroChangesNothingAndANegativeOneLowers) {
  TCellList grid = GridOf(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  TLimbo buffer;
  buffer.Resize(3, 3);
  Diffuse(3, 3, buffer, 0.0, grid);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(grid.Flat()[static_cast<std::size_t>(i)].Value, i + 1.0);
  Diffuse(3, 3, buffer, -0.5, grid);
  // On 3 x 3 every cell's neighbours are the other eight: 45 - own.
  EXPECT_EQ(grid[0][0].Value, 1.0 + (44.0 / 8.0) * -0.5);
}

TEST(DiffuseTest, AValueBeyondTheDoubleRangeStopsThePassThere) {
  TCellList grid = GridOf(3, 1, {0.0, 1.5e308, 1.5e308});
  TLimbo buffer;
  buffer.Resize(3, 1);
  EXPECT_THROW(Diffuse(3, 1, buffer, 1.0, grid), EOverflow);
  EXPECT_EQ(grid[0][0].Value, static_cast<double>(6 * Extended{1.5e308} / 8));
  EXPECT_EQ(grid[1][0].Value, 1.5e308);     // the failing cell keeps its value
}

// Neighbourhoods whose sum rounds differently in another order: the nine cells are
// added row by row from 0 and the centre is taken off at the end, all in extended.
struct TRoundingCase {
  const char* Name;
  double Hood[3][3];    // [dy][dx], the centre at [1][1]
  Extended Increment;  // of the centre, with strength 1
};

void PrintTo(const TRoundingCase& c, std::ostream* out) { *out << c.Name; }

class DiffuseRoundingTest
    : public ::testing::TestWithParam<std::tuple<TRoundingCase, std::pair<int, int>>> {};

TEST_P(DiffuseRoundingTest, AddsTheNineCellsInOrderThenTakesTheCentreOff) {
  const auto& [c, centre] = GetParam();
  const auto [cx, cy] = centre;
  TCellList grid = GridOf(5, 5, std::vector<double>(25, 0.0));
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      grid[(cx + dx + 5) % 5][(cy + dy + 5) % 5].Value = c.Hood[dy + 1][dx + 1];
    }
  }
  TLimbo buffer;
  buffer.Resize(5, 5);
  Diffuse(5, 5, buffer, 1.0, grid);
  EXPECT_EQ(buffer[cx][cy], c.Increment) << "off by " << buffer[cx][cy] - c.Increment;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DiffuseRoundingTest,
    ::testing::Combine(
        ::testing::ValuesIn(std::vector<TRoundingCase>{
            // 1 + 1 + 1 + 1 + 1e20 is halfway between 1e20 and the next extended,
            // 1e20 + 8, and ties to the even 1e20; each further 1 is lost, and taking
            // the centre off leaves 0 (the eight neighbours alone would sum to 8).
            {"ones round a large centre", {{1, 1, 1}, {1, 1e20, 1}, {1, 1, 1}}, 0.0},
            // 2^64 + 0.5 rounds to 2^64 (the extended step there is 2), - 1 gives
            // 2^64 - 1 exactly, and - 0.5 ties to the even 2^64 - 2; an eighth of that.
            // The neighbours alone sum to 2^64 - 1, column by column to 2^64.
            {"mixed magnitudes", {{0x1p64, 0, 0}, {0, 0.5, 0}, {-1, 0, 0}}, Extended{0x1p61} - 0.25},
        }),
        // Inside the grid, and on its corner, where the neighbourhood wraps.
        ::testing::Values(std::pair{2, 2}, std::pair{0, 0})));

// Deposit: the default geometry with one agent at (10, 10), and a 40 x 40 grid.
struct TDepositCase {
  std::int32_t X, Y, Distance;
  double Growth;
};

class DepositTest : public ::testing::Test {
 protected:
  void Build(const char* cellSize, std::int32_t agentX, std::int32_t agentY) {
    F.Host.EditSize = cellSize;
    F.Host.EditAnzAg = "0";
    F.World.SetupWorld();
    TAgent agent;
    agent.GridX = agentX;
    agent.GridY = agentY;
    F.World.Agents.push_back(agent);
  }
  void Check(const std::vector<TDepositCase>& cases) {
    F.World.Deposit();
    for (const TDepositCase& c : cases) {
      const TCell& cell = F.World.Cells[c.X][c.Y];
      EXPECT_EQ(cell.Distance, c.Distance) << c.X << "," << c.Y;
      EXPECT_NEAR(cell.Value, c.Growth, 5e-6) << c.X << "," << c.Y;
    }
  }
  TWorldFixture F;
};

TEST_F(DepositTest, DefaultGridTable) {
  Build("4", 10, 10);
  Check({{10, 10, 0, 0},          {11, 10, 4, 0.63246},   {11, 11, 6, 0.77460},
         {12, 11, 9, 0.94868},    {20, 10, 40, 2},        {60, 10, 200, 4.47214},
         {61, 10, 200, 4.47214},  {100, 10, 44, 2.09762}, {100, 100, 62, 2.48998}});
  EXPECT_EQ(F.World.Cells[10][10].Visited, 1);
  EXPECT_EQ(F.World.Cells[11][10].Visited, 0);
  EXPECT_EQ(F.World.Cells[20][10].Value, std::sqrt(4.0));
}

TEST_F(DepositTest, EvenCountKeepsTheCellExactlyHalfwayAndImagesBeyond) {
  Build("10", 0, 0);
  Check({{20, 0, 200, std::sqrt(20.0)}, {21, 0, 190, std::sqrt(19.0)}, {39, 0, 10, 1.0},
         {0, 20, 200, std::sqrt(20.0)}, {0, 21, 190, std::sqrt(19.0)}});
}

TEST_F(DepositTest, SeveralAgentsOnOneCellEachAddTheirGrowth) {
  Build("10", 5, 5);
  F.World.Agents.push_back(F.World.Agents.front());
  Check({{5, 5, 0, 0.0}, {6, 5, 10, 2.0}});
  EXPECT_EQ(F.World.Cells[5][5].Visited, 1);
}

TEST_F(DepositTest, ZeroScalingGrowsNothingAndNoAgentsChangeNoCell) {
  Build("10", 3, 3);
  F.Host.EDScale = "0";
  Check({{3, 3, 0, 0.0}, {30, 30, 184, 0.0}});
  F.World.Agents.clear();
  F.World.Cells[1][1].Distance = 77;
  F.World.Deposit();
  EXPECT_EQ(F.World.Cells[1][1].Distance, 77);
  F.Host.EDScale = "x";
  EXPECT_THROW(F.World.Deposit(), EConvertError);
}

TEST_F(DepositTest, NegativeScalingFailsAtTheFirstPositiveDistanceAfterTheMark) {
  Build("10", 3, 3);
  F.Host.EDScale = "-0.1";
  EXPECT_THROW(F.World.Deposit(), EInvalidOp);
  EXPECT_EQ(F.World.Cells[3][3].Visited, 1);
  EXPECT_EQ(F.World.Cells[0][0].Value, 0.0);
}

struct TLevelCase {
  Extended Min, Max;
  double Before;
  std::int32_t Level;
  double After;
};

class UpdateLevelTest : public ::testing::TestWithParam<TLevelCase> {};

TEST_P(UpdateLevelTest, WorkedExamples) {
  const TLevelCase& c = GetParam();
  TCell cell(0, 0, 0);
  cell.MinValue = c.Min;
  cell.MaxValue = c.Max;
  cell.Value = c.Before;
  cell.UpdateLevel();
  EXPECT_EQ(cell.Level, c.Level);
  EXPECT_EQ(cell.Value, c.After);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateLevelTest,
    ::testing::ValuesIn(std::vector<TLevelCase>{
        {0, 10, 0, 255, 0},          {0, 10, 2.5, 192, 2.5},   {0, 10, 5, 128, 5},
        {0, 10, 7.3, 69, 7.3},       {0, 10, 10, 0, 10},       {0.25, 10.25, 5.25, 128, 5},
        {0, kGlobalMaxStart, 0.04, 153, 0.04}, {0, kGlobalMaxStart, 0.0999, 1, 0.0999},
        {0, 25, 25, 1, 25},          {0, 1, 0, 255, 0},        {3, 5, 3, 255, 0},
    }));

TEST(UpdateLevelTest, EqualExtremesDivideByZero) {
  TCell cell(0, 0, 0);
  cell.MinValue = 2;
  cell.MaxValue = 2;
  cell.Value = 2;
  EXPECT_THROW(cell.UpdateLevel(), EZeroDivide);
  EXPECT_EQ(cell.Value, 2.0);
}

class FindExtremesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    F.Host.EditSize = "10";
    F.Host.EditAnzAg = "0";
    F.World.SetupWorld();
  }
  TWorldFixture F;
};

TEST_F(FindExtremesTest, AnAllZeroFieldGivesTheStartMaximumAndZero) {
  F.World.FindExtremes();
  // The extended number nearest 0.1, just below the double 0.1.
  EXPECT_EQ(BitsOf(F.World.GlobalMax), (TExtendedBits{0xCCCCCCCCCCCCCCCDu, 0x3FFB}));
  EXPECT_LT(F.World.GlobalMax, 0.1);
  EXPECT_EQ(F.World.GlobalMin, 0.0);
}

TEST_F(FindExtremesTest, TheDoubleTenthReplacesTheStartMaximum) {
  F.World.Cells[4][7].Value = 0.1;
  F.World.Cells[0][0].Value = -3.0;
  F.World.FindExtremes();
  EXPECT_EQ(F.World.GlobalMax, 0.1);
  EXPECT_EQ(F.World.GlobalMin, -3.0);
}

TEST_F(FindExtremesTest, ValuesAllAboveTheStartMinimumKeepIt) {
  for (TCellRef cell : F.World.Cells.Flat()) cell.Value = 2e18;
  F.World.Cells[1][1].Value = 3e18;
  F.World.FindExtremes();
  EXPECT_EQ(F.World.GlobalMin, Extended{999999999999999999});
  EXPECT_EQ(F.World.GlobalMax, 3e18);
  F.World.Render();
  EXPECT_EQ(F.World.Cells[0][0].Value, static_cast<double>(Extended{2e18} - 999999999999999999));
}

}  // namespace
}  // namespace trevolin
