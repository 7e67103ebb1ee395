// Passes that share their rows among threads, on fields where only the order of
// the rows decides the outcome, against the same world on one thread: a level
// pass that fails at the largest value of a band with bands after it, and a
// field minimum of zero held with both signs in two bands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Errors.h"
#include "TestHost.h"

namespace trevolin {
namespace {

using test::ExpectSamePixels;
using test::ExpectSameWorld;
using test::Failure;
using test::TWorldFixture;

// A world of 9 x 8 cells, a few steps old, so that some cells are visited and the
// layers hold a picture; its passes share the rows among threads.
void SetUpSmallWorld(TWorldFixture& f, std::int32_t threads) {
  f.Host.PanelWidth = 36;
  f.Host.PanelHeight = 32;
  f.Host.EditSize = "4";
  f.Host.EditAnzAg = "3";
  f.World.SetupWorld();
  for (int step = 0; step < 3; ++step) f.World.SimStep();
  f.World.Threads = threads;
}

// The thread counts that split the 8 rows into bands: 2 of 4 rows, 4 of 2 rows.
const auto kBandedThreads = ::testing::Values(2, 4);

// A field whose levels fail at one value with the extremes given: its shift by
// the minimum leaves the doubles, or its level leaves the 32-bit range.
struct TLevelFailureCase {
  const char* Name;
  Extended Min, Max;    // the extremes every cell is levelled with
  double Base;          // the other cells hold Base + 0..6, between the extremes
  double Failing;       // the band's largest value, the one that fails
  std::int32_t Row;     // its row, in a band followed by others
  const char* Message;  // the failure
};

void PrintTo(const TLevelFailureCase& c, std::ostream* out) { *out << c.Name; }

class LevelFailureOrderTest
    : public ::testing::TestWithParam<std::tuple<TLevelFailureCase, std::int32_t>> {};

// Puts the case's field into world: the minimum at the second cell, the failing
// value in the middle of its row, the extremes as the step's.
void PlaceLevelFailure(const TLevelFailureCase& c, TWorld& world) {
  auto cells = world.Cells.Flat();
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i].Value = c.Base + static_cast<double>(i % 7);
  world.Cells[1][0].Value = static_cast<double>(c.Min);
  world.Cells[world.Cols / 2][c.Row].Value = c.Failing;
  world.GlobalMin = c.Min;
  world.GlobalMax = c.Max;
}

TEST_P(LevelFailureOrderTest, FailsAtTheSameCellWithTheCellsAfterItUntouched) {
  const auto& [c, threads] = GetParam();
  TWorldFixture plain;
  TWorldFixture banded;
  SetUpSmallWorld(plain, 1);
  SetUpSmallWorld(banded, threads);
  PlaceLevelFailure(c, plain.World);
  PlaceLevelFailure(c, banded.World);
  const double lastBefore = plain.World.Cells.Flat().back().Value;
  EXPECT_EQ(Failure([&] { plain.World.Render(); }), c.Message);
  // In row order the pass stops at the failing cell: the last cell keeps its value.
  ASSERT_EQ(plain.World.Cells.Flat().back().Value, lastBefore);
  EXPECT_EQ(Failure([&] { banded.World.Render(); }), c.Message);
  ASSERT_NO_FATAL_FAILURE(ExpectSameWorld(banded.World, plain.World));
  ASSERT_NO_FATAL_FAILURE(ExpectSamePixels(*banded.World.CellLayer, *plain.World.CellLayer));
  ExpectSamePixels(*banded.World.AgentLayer, *plain.World.AgentLayer);
}

// Row 3 lies in the first band of 2 and the second of 4, row 5 in the last band
// of 2 and the third of 4: on either count a band follows the failing one.
INSTANTIATE_TEST_SUITE_P(
    Fields, LevelFailureOrderTest,
    ::testing::Combine(
        ::testing::ValuesIn(std::vector<TLevelFailureCase>{
            {"ShiftOverflowsInRow3", -0x1p1022, 1.7e308, 1.0, 1.7e308, 3, "Floating point overflow"},
            {"ShiftOverflowsInRow5", -0x1p1022, 1.7e308, 1.0, 1.7e308, 5, "Floating point overflow"},
            {"LevelOutOfRangeInRow3", -1000.0, -745.0, -900.0, 1e12, 3, "Invalid floating point operation"},
            {"LevelOutOfRangeInRow5", -1000.0, -745.0, -900.0, 1e12, 5, "Invalid floating point operation"}}),
        kBandedThreads),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).Name) + "On" +
             std::to_string(std::get<1>(info.param)) + "Threads";
    });

// Zeros of both signs as the smallest values of a field otherwise 1 and more.
struct TZeroMinimumCase {
  const char* Name;
  std::int32_t FirstRow, SecondRow;  // in different bands on 2 and on 4 threads
  bool FirstNegative;                // whether the zero first in row order is -0
};

void PrintTo(const TZeroMinimumCase& c, std::ostream* out) { *out << c.Name; }

class ZeroMinimumOrderTest
    : public ::testing::TestWithParam<std::tuple<TZeroMinimumCase, std::int32_t>> {};

void PlaceZeros(const TZeroMinimumCase& c, TWorld& world) {
  auto cells = world.Cells.Flat();
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i].Value = 1.0 + static_cast<double>(i % 5);
  world.Cells[2][c.FirstRow].Value = c.FirstNegative ? -0.0 : 0.0;
  world.Cells[6][c.SecondRow].Value = c.FirstNegative ? 0.0 : -0.0;
}

TEST_P(ZeroMinimumOrderTest, KeepsTheSignOfTheZeroFirstInRowOrder) {
  const auto& [c, threads] = GetParam();
  TWorldFixture plain;
  TWorldFixture banded;
  SetUpSmallWorld(plain, 1);
  SetUpSmallWorld(banded, threads);
  PlaceZeros(c, plain.World);
  PlaceZeros(c, banded.World);
  plain.World.FindExtremes();
  banded.World.FindExtremes();
  ASSERT_EQ(plain.World.GlobalMin, 0.0);
  EXPECT_EQ(SignOf(BitsOf(plain.World.GlobalMin)), c.FirstNegative);
  EXPECT_EQ(SignOf(BitsOf(banded.World.GlobalMin)), c.FirstNegative);
  // The sign shows in the levelled values: -0 less a minimum of +0 stays -0.
  plain.World.Render();
  banded.World.Render();
  ExpectSameWorld(banded.World, plain.World);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ZeroMinimumOrderTest,
    ::testing::Combine(::testing::ValuesIn(std::vector<TZeroMinimumCase>{
                           {"MinusZeroFirst", 2, 6, true}, {"PlusZeroFirst", 2, 6, false}}),
                       kBandedThreads),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).Name) + "On" +
             std::to_string(std::get<1>(info.param)) + "Threads";
    });

}  // namespace
}  // namespace trevolin
