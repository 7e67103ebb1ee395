// The world's setup, teardown and step cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "Errors.h"
#include "TestHost.h"

namespace trevolin {
namespace {

using test::TWorldFixture;

// A cell size as typed, with the half cell and the count of cells it gives; one count serves both
// axes because the fixture's panel is square, 404 by 404.
struct TGeometryCase {
  const char* CellSize;
  std::int32_t HalfCell, Count;
};

class GeometryTest : public ::testing::TestWithParam<TGeometryCase> {};

// The far corner cell ties the three derived numbers together: its centre lies Count - 1 whole
// cells plus one half cell from the origin. Size 4 gives 100 * 4 + 2 = 402, size 3 gives 134 * 3 +
// 2 = 404.
TEST_P(GeometryTest, DerivesTheGridFromCellSizeAndPanel) {
  const TGeometryCase& c = GetParam();
  TWorldFixture f;
  f.Host.EditSize = c.CellSize;
  f.World.SetupWorld();
  EXPECT_EQ(f.World.HalfCell, c.HalfCell);
  EXPECT_EQ(f.World.Cols, c.Count);
  EXPECT_EQ(f.World.Rows, c.Count);
  const std::int32_t cellSize = f.World.CellSize;
  const TCell& last = f.World.Cells[c.Count - 1][c.Count - 1];
  EXPECT_EQ(last.PositionX(), (c.Count - 1) * cellSize + c.HalfCell);
  EXPECT_EQ(last.PositionY(), (c.Count - 1) * cellSize + c.HalfCell);
  EXPECT_EQ(last.Size(), c.HalfCell);
}

// Both results are rounded, with ties going to the even number. Size 8 gives 404 / 8 = 50.5 and so
// 50 cells, size 3 gives 134.67 and so 135. The half of 5 is 2.5 and becomes 2, the half of 7 is
// 3.5 and becomes 4.
INSTANTIATE_TEST_SUITE_P(Table, GeometryTest,
                         ::testing::ValuesIn(std::vector<TGeometryCase>{
                             {"1", 0, 404}, {"2", 1, 202}, {"3", 2, 135}, {"4", 2, 101},
                             {"5", 2, 81},  {"6", 3, 67},  {"7", 4, 58},  {"8", 4, 50},
                             {"9", 4, 45},  {"10", 5, 40}}));

// With the host's defaults, cells of 4 on a panel of 404, the grid is 101 by 101. The caption and
// the step count are given odd values first, so that a reset and a value left alone can be told
// apart.
TEST(SetupTest, ANewWorldStartsWhiteWithItsAgentsPlaced) {
  TWorldFixture f;
  f.Host.StepsCaption = "7";
  f.World.StepCount = 5;
  f.World.SetupWorld();
  EXPECT_EQ(f.World.StepCount, 0);
  EXPECT_TRUE(f.Host.PanelEnabled);
  EXPECT_EQ(f.Host.StepsCaption, "7");  // setup leaves the label alone
  EXPECT_EQ(f.World.Cells[0][0].PositionX(), 2);
  EXPECT_EQ(f.World.Cells[100][0].PositionX(), 402);
  for (const TCell& cell : f.World.Cells.Flat()) {
    ASSERT_EQ(cell.Level, 255);
    ASSERT_EQ(cell.Value, 0.0);
    ASSERT_EQ(cell.MaxValue, 1.0);
    ASSERT_EQ(cell.MinValue, 0.0);
    ASSERT_EQ(cell.Visited, 0);
  }
  ASSERT_EQ(f.World.Agents.size(), 10u);
  for (const TAgent& agent : f.World.Agents) {
    EXPECT_GE(agent.GridX, 0);
    EXPECT_LT(agent.GridX, 101);
    EXPECT_GE(agent.GridY, 0);
    EXPECT_LT(agent.GridY, 101);
    EXPECT_EQ(agent.PosX, agent.GridX * 4 + 2);
    EXPECT_EQ(agent.PosY, agent.GridY * 4 + 2);
    EXPECT_EQ(agent.Radius, 2);
    EXPECT_GE(agent.Heading, 0);
    EXPECT_LE(agent.Heading, 359);
    EXPECT_EQ(agent.StepX, 0);
    EXPECT_EQ(agent.StepY, 0);
    EXPECT_TRUE(agent.Directions.empty());
    EXPECT_TRUE(agent.Shares.empty());
    EXPECT_EQ(agent.SenseSum, 0.0);
  }
  // Two layers of the panel's size; the cell layer is all white.
  ASSERT_EQ(f.Host.Layers.size(), 2u);
  // Layers holds plain pointers to rasters the world owns, so they may be read only while the
  // world keeps its layers.
  const TRasterLayer& cells = *f.Host.Layers[0];
  EXPECT_EQ(cells.Width(), 404);
  EXPECT_EQ(cells.Height(), 404);
  for (int i = 0; i < 404 * 404; ++i) ASSERT_EQ(cells.Bits()[i], 0xFFFFFFFFu);
}

// The script pins the order of the draws: a swapped column and row would put the first agent at
// 6,5 instead of 5,6. The second agent takes the limits of the ranges, column 100 (100 * 4 + 2 =
// 402), row 0 (centre 2) and heading 359. Randomize only counts here, so reseeding leaves the
// script as it is.
TEST(SetupTest, PlacementReseedsTwiceAndDrawsColumnRowHeadingPerAgent) {
  test::TTestHost host;
  test::TScriptedRandom random;
  host.EditAnzAg = "2";
  random.Whole = {5, 6, 7, 100, 0, 359};
  TWorld world(host, random);
  world.SetupWorld();
  EXPECT_EQ(random.Reseeds, 2);
  EXPECT_EQ(random.WholeRanges, (std::vector<std::int32_t>{101, 101, 360, 101, 101, 360}));
  EXPECT_EQ(world.Agents[0].GridX, 5);
  EXPECT_EQ(world.Agents[0].GridY, 6);
  EXPECT_EQ(world.Agents[0].Heading, 7);
  EXPECT_EQ(world.Agents[1].PosX, 402);
  EXPECT_EQ(world.Agents[1].PosY, 2);
  EXPECT_EQ(world.Agents[1].Heading, 359);
}

// The agent count is read after the cells are built and before the panel is enabled. A text that
// does not convert therefore raises out of SetupWorld with the panel still disabled, yet leaves a
// world that exists and can be stepped.
TEST(SetupTest, ABadOrNonPositiveAgentCountGivesAWorldWithoutAgents) {
  for (const char* count : {"0", "-4", "abc", ""}) {
    TWorldFixture f;
    f.Host.EditAnzAg = count;
    const bool converts = std::string(count) == "0" || std::string(count) == "-4";
    if (converts) {
      f.World.SetupWorld();
      EXPECT_TRUE(f.Host.PanelEnabled);
    } else {
      try {
        f.World.SetupWorld();
        // FAIL returns from the test instead of throwing, so the handler below does not see it.
        FAIL() << count;
      } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + std::string(count) + "' is not a valid integer value");
      }
      EXPECT_FALSE(f.Host.PanelEnabled);
    }
    EXPECT_TRUE(f.World.Exists());
    EXPECT_TRUE(f.World.Agents.empty());
    // Without agents nothing is deposited: the steps are counted and shown, but the field stays 0
    // and white.
    for (int step = 1; step <= 3; ++step) f.World.SimStep();
    EXPECT_EQ(f.World.StepCount, 3);
    EXPECT_EQ(f.Host.StepsCaption, "3");
    for (const TCell& cell : f.World.Cells.Flat()) {
      ASSERT_EQ(cell.Value, 0.0);
      ASSERT_EQ(cell.Level, 255);
    }
  }
}

// A wide and a tall grid: each axis has its own count, for placing and for moving.
TEST(SetupTest, AgentsStandInsideAGridThatIsNotSquare) {
  // With cells of 4 the sides give 101 and 30 cells, so an index checked against the wrong axis
  // can leave the grid.
  for (const auto& [width, height] : {std::pair{404, 120}, std::pair{120, 404}}) {
    TWorldFixture f;
    f.Host.PanelWidth = width;
    f.Host.PanelHeight = height;
    f.Host.EditAnzAg = "50";
    f.World.SetupWorld();
    ASSERT_NE(f.World.Cols, f.World.Rows);
    // Round 0 looks at the placement itself, before any step has moved an agent.
    for (int step = 0; step <= 5; ++step) {
      if (step > 0) f.World.SimStep();
      for (const TAgent& agent : f.World.Agents) {
        ASSERT_TRUE(agent.GridX >= 0 && agent.GridX < f.World.Cols && agent.GridY >= 0 &&
                    agent.GridY < f.World.Rows)
            << "agent at " << agent.GridX << "," << agent.GridY << " on " << f.World.Cols
            << "x" << f.World.Rows << " after " << step << " steps";
      }
    }
  }
}

// A failed setup must leave the object usable: stepping and clearing do nothing harmful, and a
// later setup with a good size builds a world again.
TEST(SetupTest, ACellSizeThatDoesNotConvertLeavesNoWorld) {
  TWorldFixture f;
  f.World.SetupWorld();
  f.World.SimStep();
  f.World.ClearWorld();
  f.Host.EditSize = "-";
  EXPECT_THROW(f.World.SetupWorld(), EConvertError);
  EXPECT_FALSE(f.World.Exists());
  f.World.SimStep();  // nothing to step
  EXPECT_EQ(f.World.StepCount, 0);
  // The caption still comes from the one step of the first world; neither ClearWorld nor the
  // failed setup writes it.
  EXPECT_EQ(f.Host.StepsCaption, "1");
  f.World.ClearWorld();
  f.Host.EditSize = "5";
  f.World.SetupWorld();
  EXPECT_TRUE(f.World.Exists());
  EXPECT_EQ(f.World.Cols, 81);
}

// A size of 0 fails in the division and a negative one gives a negative count. A panel 1 wide with
// cells of 4 gives 0.25, rounded to no column, although the rows alone would be fine.
TEST(SetupTest, AGridWithoutCellsIsRefusedBeforeAnythingIsBuilt) {
  TWorldFixture f;
  f.Host.EditSize = "0";
  EXPECT_THROW(f.World.SetupWorld(), EZeroDivide);
  f.Host.EditSize = "-4";
  EXPECT_THROW(f.World.SetupWorld(), ERangeError);
  f.Host.EditSize = "4";
  f.Host.PanelWidth = 1;
  EXPECT_THROW(f.World.SetupWorld(), ERangeError);
  EXPECT_FALSE(f.World.Exists());
  // Even the size 4 of the last attempt was not stored, since the check comes before the geometry
  // is taken over.
  EXPECT_EQ(f.World.CellSize, 0);
}

TEST(ClearWorldTest, ReleasesEverything) {
  TWorldFixture f;
  f.World.SetupWorld();
  f.World.SimStep();
  f.World.ClearWorld();
  EXPECT_EQ(f.World.StepCount, 0);
  EXPECT_TRUE(f.World.Agents.empty());
  EXPECT_TRUE(f.World.Cells.Empty());
  EXPECT_TRUE(f.World.Limbo.Empty());
  EXPECT_EQ(f.World.CellLayer, nullptr);
  EXPECT_EQ(f.World.AgentLayer, nullptr);
  EXPECT_EQ(f.World.Cols, 101);  // the geometry stays
}

TEST(SimStepTest, OneStepMarksTheStartCellsAndMovesEveryAgentOneCell) {
  TWorldFixture f;
  f.World.SetupWorld();
  // A copy, because the step marks the cell an agent leaves, not the one it moves to.
  const std::vector<TAgent> before = f.World.Agents;
  f.World.SimStep();
  EXPECT_EQ(f.World.StepCount, 1);
  EXPECT_EQ(f.Host.StepsCaption, "1");
  for (std::size_t i = 0; i < before.size(); ++i) {
    const TAgent& agent = f.World.Agents[i];
    EXPECT_EQ(f.World.Cells[before[i].GridX][before[i].GridY].Visited, 1);
    // The distance is taken around the torus, so a step back shows as 100. From column 100 to
    // column 0 it is (0 - 100 + 101) % 101 = 1, from 0 to 100 it is 100.
    const int dx = (agent.GridX - before[i].GridX + 101) % 101;
    const int dy = (agent.GridY - before[i].GridY + 101) % 101;
    // At most one cell along each axis, and not zero along both: standing still fails.
    EXPECT_TRUE((dx <= 1 || dx == 100) && (dy <= 1 || dy == 100) && (dx != 0 || dy != 0));
  }
  // After the shift the field's minimum is exactly 0.
  double lowest = 1.0;
  for (const TCell& cell : f.World.Cells.Flat()) lowest = std::min(lowest, cell.Value);
  EXPECT_EQ(lowest, 0.0);
}

// Each failure point of a step: what ran before it stays, the counter does not move.
struct TFailureCase {
  const char* Name;
  // A plain function pointer, so the lambdas of the table must not capture anything.
  void (*Break)(test::TTestHost&);
  const char* Message;
  // Which phases leave their mark before the failure, in the order they run: a later one is true
  // only where the earlier ones are.
  bool Diffused, Deposited, Rendered;
};

// A copy of the pixels, so that a later render into the same layer cannot change a picture kept
// for comparison.
std::vector<std::uint32_t> PixelsOf(const TRasterLayer& layer) {
  return {layer.Bits(), layer.Bits() + static_cast<std::ptrdiff_t>(layer.Width()) * layer.Height()};
}

// The agent layer as a render paints it: white, with every agent where it stands.
std::vector<std::uint32_t> AgentsPainted(const TWorld& world) {
  // The size must be that of the fixture's panel, or the two pictures could not be equal.
  TRasterLayer layer(404, 404);
  for (const TAgent& agent : world.Agents) agent.Draw(layer);
  return PixelsOf(layer);
}

std::vector<double> ValuesOf(const TWorld& world) {
  std::vector<double> values;
  for (const TCell& cell : world.Cells.Flat()) values.push_back(cell.Value);
  return values;
}

// GoogleTest prints a case through this. The names hold spaces, which test names may not, so the
// suite keeps its numbered names and the case is told from this output.
void PrintTo(const TFailureCase& c, std::ostream* out) { *out << c.Name; }

class StepFailureTest : public ::testing::TestWithParam<TFailureCase> {};

// One good step gives a state to compare with, then a setting is broken and the second step must
// raise. Values, visit marks and agent pixels each show whether their phase still ran.
TEST_P(StepFailureTest, StopsAtItsPointAndLeavesTheCounter) {
  const TFailureCase& c = GetParam();
  TWorldFixture f;
  f.World.SetupWorld();
  f.World.SimStep();  // a field that is not zero
  const std::vector<TAgent> agents = f.World.Agents;
  const int visitedBefore = std::count_if(f.World.Cells.Flat().begin(), f.World.Cells.Flat().end(),
                                          [](const TCell& cell) { return cell.Visited == 1; });
  const std::vector<double> valuesBefore = ValuesOf(f.World);
  // The first step painted the agents where they stood before they moved.
  const TRasterLayer& agentLayer = *f.Host.Layers[1];
  const std::vector<std::uint32_t> agentPixelsBefore = PixelsOf(agentLayer);
  // If the old picture already matched the agents' present places, the checks of Rendered below
  // could not tell a new render from none.
  ASSERT_NE(agentPixelsBefore, AgentsPainted(f.World));
  c.Break(f.Host);
  try {
    f.World.SimStep();
    FAIL() << c.Name;
  } catch (const ESimError& e) {
    EXPECT_EQ(std::string(e.what()), c.Message);
  }
  // Holds for the noise cases too, which fail after the render: counting, the caption and the
  // agents' moves all come later than the last failure point.
  EXPECT_EQ(f.World.StepCount, 1);
  EXPECT_EQ(f.Host.StepsCaption, "1");
  for (std::size_t i = 0; i < agents.size(); ++i) {
    EXPECT_EQ(f.World.Agents[i].GridX, agents[i].GridX);
    EXPECT_EQ(f.World.Agents[i].GridY, agents[i].GridY);
  }
  // Diffuse is the first to change values; Deposit runs only after it.
  EXPECT_EQ(ValuesOf(f.World) != valuesBefore, c.Diffused);
  const int visitedAfter = std::count_if(f.World.Cells.Flat().begin(), f.World.Cells.Flat().end(),
                                         [](const TCell& cell) { return cell.Visited == 1; });
  // Deposit marks the cells the agents moved onto in the first step, so the number of visited
  // cells grows if it ran.
  EXPECT_EQ(visitedAfter > visitedBefore, c.Deposited);
  // A render paints the agents where they stand now; without one the layer keeps
  // the first step's picture.
  EXPECT_EQ(PixelsOf(agentLayer) == AgentsPainted(f.World), c.Rendered);
  EXPECT_EQ(PixelsOf(agentLayer) == agentPixelsBefore, !c.Rendered);
}

// Each setting is read only when its phase needs it, which is why a bad scaling text still finds
// the field diffused and a bad noise text finds the layers painted. "0,04" fails because the
// host's decimal separator is a point. 1e400 is beyond the largest double, about 1.8e308, while
// 1e308 converts and overflows only in the arithmetic of Diffuse, after values have begun to
// change.
INSTANTIATE_TEST_SUITE_P(
    Table, StepFailureTest,
    ::testing::ValuesIn(std::vector<TFailureCase>{
        {"diffusion text", [](test::TTestHost& h) { h.EDiffuse = "0,04"; },
         "'0,04' is not a valid floating point value", false, false, false},
        {"scaling text", [](test::TTestHost& h) { h.EDScale = "abc"; },
         "'abc' is not a valid floating point value", true, false, false},
        {"negative scaling", [](test::TTestHost& h) { h.EDScale = "-1"; },
         "Invalid floating point operation", true, true, false},
        {"noise text", [](test::TTestHost& h) { h.ENoise = "x"; },
         "'x' is not a valid floating point value", true, true, true},
        {"noise beyond double", [](test::TTestHost& h) { h.ENoise = "1e400"; },
         "Floating point overflow", true, true, true},
        {"diffusion overflow", [](test::TTestHost& h) { h.EDiffuse = "1e308"; },
         "Floating point overflow", true, false, false},
    }));

}  // namespace
}  // namespace trevolin
