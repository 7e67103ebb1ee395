// The records and the torus routines.
#include <gtest/gtest.h>

#include <tuple>

#include "Calcer.h"
#include "agenten.h"
#include "cell_P.h"

namespace trevolin {
namespace {

// Holds wrapping, distance and angle correction to tables worked out by hand, then checks the zero
// state of new records and the storage order of the grid. WrapCoords and NormalizeAngle change
// their arguments in place, so each case's input is first copied into a variable, which also keeps
// it for the failure message.
TEST(WrapCoordsTest, FoldsOneStepBeyondAnEdgeBackOntoTheTorus) {
  // x, y, cols, rows, and the folded x and y. On the wide and the tall grid each
  // axis folds by its own count.
  const std::vector<std::tuple<int, int, int, int, int, int>> cases = {
      {-1, 0, 101, 101, 100, 0},     {101, 100, 101, 101, 0, 100}, {100, -1, 101, 101, 100, 100},
      {0, 0, 101, 101, 0, 0},        {100, 100, 101, 101, 100, 100}, {100, 101, 101, 101, 100, 0},
      {101, 30, 101, 30, 0, 0},      {-1, -1, 101, 30, 100, 29},    {100, 29, 101, 30, 100, 29},
      {30, 101, 30, 101, 0, 0},      {-1, -1, 30, 101, 29, 100},    {29, 100, 30, 101, 29, 100}};
  for (const auto& [x, y, cols, rows, wrappedX, wrappedY] : cases) {
    std::int32_t wx = x;
    std::int32_t wy = y;
    WrapCoords(wx, wy, cols, rows);
    EXPECT_EQ(wx, wrappedX) << x << "," << y << " on " << cols << "x" << rows;
    EXPECT_EQ(wy, wrappedY) << x << "," << y << " on " << cols << "x" << rows;
  }
}

TEST(GridDistanceTest, RoundsTheEuclideanDistanceSymmetrically) {
  // 1,1 is 1.41 away and gives 1; 2,3 is 3.61 away and gives 4. Coordinates are not folded first:
  // from -158 to 42 is the full 200.
  const std::vector<std::tuple<int, int, int, int, int>> cases = {
      {0, 0, 3, 4, 5}, {0, 0, 1, 1, 1},   {0, 0, 1, 2, 2},       {0, 0, 2, 3, 4},
      {2, 2, 6, 6, 6}, {7, 9, 7, 9, 0},   {-158, 42, 42, 42, 200}, {-2, -2, 42, 42, 62}};
  for (const auto& [x1, y1, x2, y2, d] : cases) {
    EXPECT_EQ(GridDistance(x1, y1, x2, y2), d);
    EXPECT_EQ(GridDistance(x2, y2, x1, y1), d);
  }
}

TEST(NormalizeAngleTest, CorrectsOnceEachWayAndKeepsTheEnds) {
  // Both 0 and 360 stay as they are, so the range is closed at each end. The angles are multiples
  // of 22.5, exact in binary, which lets the results be compared with EXPECT_EQ.
  const std::vector<std::pair<double, double>> cases = {
      {-22.5, 337.5}, {0, 0}, {360, 360}, {382.5, 22.5}, {-202.5, 157.5}, {517.5, 157.5}};
  for (auto [a, normalized] : cases) {
    double angle = a;
    NormalizeAngle(angle);
    EXPECT_EQ(angle, normalized) << a;
  }
}

TEST(RecordsTest, NewCellsAndAgentsStartAtZero) {
  const TCell cell(42, 46, 2);
  EXPECT_EQ(cell.PositionX(), 42);
  EXPECT_EQ(cell.PositionY(), 46);
  EXPECT_EQ(cell.Size(), 2);
  EXPECT_EQ(cell.Distance, 0);
  EXPECT_EQ(cell.Visited, 0);
  EXPECT_EQ(cell.Level, 0);
  EXPECT_EQ(cell.Value, 0.0);
  EXPECT_EQ(cell.MaxValue, 0.0);
  EXPECT_EQ(cell.MinValue, 0.0);

  const TAgent agent;
  for (std::int32_t field : {agent.GridX, agent.GridY, agent.PosX, agent.PosY, agent.Radius,
                             agent.Heading, agent.StepX, agent.StepY}) {
    EXPECT_EQ(field, 0);
  }
  EXPECT_TRUE(agent.Directions.empty());
  EXPECT_TRUE(agent.Shares.empty());
  EXPECT_EQ(agent.SenseSum, 0.0);
}

TEST(GridTest, IndexesByColumnThenRowOverRowMajorStorage) {
  TLimbo grid;
  grid.Resize(3, 2);
  grid[2][1] = 5.0;
  grid[1][0] = 3.0;
  // Index 5 alone would not prove the order, since storage by columns also gives 2 * 2 + 1 = 5.
  // The second cell tells them apart: 1 by rows, 2 by columns.
  EXPECT_EQ(grid.Flat()[1 * 3 + 2], 5.0);
  EXPECT_EQ(grid.Flat()[0 * 3 + 1], 3.0);
  EXPECT_EQ(grid.Cols(), 3);
  EXPECT_EQ(grid.Rows(), 2);
  // Clear must leave no cells at all, not a 3 by 2 grid of zeros.
  grid.Clear();
  EXPECT_TRUE(grid.Empty());
}

}  // namespace
}  // namespace trevolin
