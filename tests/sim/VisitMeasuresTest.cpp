// The measures of visits, paths, motion, trails and the field, each on a small
// world whose value is worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "Measures.h"
#include "ScriptedWalk.h"

namespace trevolin {
namespace {

using test::TScriptedWalk;

struct TConcentrationCase {
  const char* Name;
  std::vector<std::uint64_t> Visits;
  std::size_t Cells;
  double Gini, EffectiveCells, TopShare;
};

void PrintTo(const TConcentrationCase& c, std::ostream* out) { *out << c.Name; }

class ConcentrationTest : public ::testing::TestWithParam<TConcentrationCase> {};

TEST_P(ConcentrationTest, WorkedOutByHand) {
  const TConcentrationCase& c = GetParam();
  const std::optional<TConcentration> m = ConcentrationOf(c.Visits, c.Cells);
  ASSERT_TRUE(m.has_value());
  EXPECT_NEAR(m->Gini, c.Gini, 1e-12);
  EXPECT_NEAR(m->EffectiveCells, c.EffectiveCells, 1e-12);
  EXPECT_NEAR(m->TopShare, c.TopShare, 1e-12);
}

// Gini: sum over ascending ranks i of (2i - n - 1) x_i / (n sum x). Effective
// cells: exp of -sum p ln p. Top share: the busiest ceil(n / 100) cells' visits.
INSTANTIATE_TEST_SUITE_P(
    Visits, ConcentrationTest,
    ::testing::Values(
        // [0 0 0 4]: 3 * 4 / (4 * 4); one cell holds all.
        TConcentrationCase{"AllOnOne", {4}, 4, 0.75, 1.0, 1.0},
        TConcentrationCase{"Even", {1, 1, 1, 1}, 4, 0.0, 4.0, 0.25},
        // [0 1 1 2]: (-1 + 1 + 6) / 16; shares 1/2 1/4 1/4 give 2^1.5 cells.
        TConcentrationCase{"Uneven", {2, 1, 0, 1}, 4, 0.375, std::pow(2.0, 1.5), 0.5},
        // 200 cells, the busiest two hold 5 + 3 of 10 visits.
        TConcentrationCase{"TwoBusiest", {5, 3, 1, 1}, 200,
                           (193.0 * 1 + 195 * 1 + 197 * 3 + 199 * 5) / (200.0 * 10),
                           std::exp(-(0.5 * std::log(0.5) + 0.3 * std::log(0.3) +
                                      0.2 * std::log(0.1))),
                           0.8},
        // 150 cells: 1 % is a cell and a half, so the busiest two count, 8 of 10.
        TConcentrationCase{"APartCellRoundsUp", {5, 3, 1, 1}, 150,
                           (143.0 * 1 + 145 * 1 + 147 * 3 + 149 * 5) / (150.0 * 10),
                           std::exp(-(0.5 * std::log(0.5) + 0.3 * std::log(0.3) +
                                      0.2 * std::log(0.1))),
                           0.8},
        // 101 cells: past 100 by one, the busiest two again.
        TConcentrationCase{"OneCellPastAHundred", {6, 2, 2}, 101,
                           (96.0 * 2 + 98 * 2 + 100 * 6) / (101.0 * 10),
                           std::exp(-(0.6 * std::log(0.6) + 0.4 * std::log(0.2))), 0.8}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ConcentrationTest, NoneWithoutVisits) {
  EXPECT_FALSE(ConcentrationOf({0, 0}, 4).has_value());
  EXPECT_FALSE(ConcentrationOf({}, 4).has_value());
}

struct TTrailCase {
  const char* Name;
  std::vector<std::pair<std::int32_t, std::uint16_t>> Follows;  // cell of a 5 x 5 torus, count
  std::uint32_t Least;
  TTrailCells Expected;
};

void PrintTo(const TTrailCase& c, std::ostream* out) { *out << c.Name; }

class TrailCellsTest : public ::testing::TestWithParam<TTrailCase> {};

TEST_P(TrailCellsTest, GroupsOnTheTorus) {
  const TTrailCase& c = GetParam();
  std::vector<std::uint16_t> follows(25, 0);
  for (const auto& [cell, count] : c.Follows) follows[static_cast<std::size_t>(cell)] = count;
  const TTrailCells trails = TrailCellsOf(follows, 5, 5, c.Least);
  EXPECT_EQ(trails.Cells, c.Expected.Cells);
  EXPECT_EQ(trails.Groups, c.Expected.Groups);
  EXPECT_EQ(trails.Largest, c.Expected.Largest);
}

// Cells 0, 1, 2 are the top row's first three; 24 is the bottom right corner,
// diagonal to cell 0 across both edges; 12 the centre; 13 beside it.
INSTANTIATE_TEST_SUITE_P(
    Follows, TrailCellsTest,
    ::testing::Values(
        TTrailCase{"CornerJoinsAcrossBothEdges", {{0, 3}, {1, 3}, {2, 4}, {24, 5}, {12, 2}}, 3,
                   {4, 1, 4}},
        TTrailCase{"TwoGroups", {{0, 3}, {1, 3}, {2, 4}, {24, 5}, {12, 3}, {13, 3}}, 3, {6, 2, 4}},
        TTrailCase{"BelowTheLeast", {{0, 3}, {1, 3}}, 4, {0, 0, 0}},
        TTrailCase{"RowAroundTheTorus", {{10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}}, 1,
                   {5, 1, 5}}),
    [](const auto& info) { return std::string(info.param.Name); });

// An agent circling a 2 x 2 block stands at (1,0) (1,1) (0,1) (0,0) from its
// start: mean (1/2, 1/2), every position 1/2 squared away. One walking straight
// stands at 1..n: variance (n^2 - 1) / 12.
TEST(MotionTest, CircleAndLine) {
  std::vector<TAgentTrack> tracks(2);
  const std::int32_t turns[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (std::int32_t step = 0; step < 60; ++step) {
    tracks[0].Move(turns[step % 4][0], turns[step % 4][1]);
    tracks[1].Move(1, 0);
  }
  EXPECT_NEAR(tracks[0].Gyration(), std::sqrt(0.5), 1e-12);
  EXPECT_EQ(tracks[0].Displacement(), 0.0);
  EXPECT_NEAR(tracks[1].Gyration(), std::sqrt((3600.0 - 1) / 12), 1e-9);
  EXPECT_EQ(tracks[1].Displacement(), 60.0);
  const std::optional<TMotion> motion = MotionOf(tracks, 60);
  ASSERT_TRUE(motion.has_value());
  EXPECT_NEAR(motion->MeanGyration, (std::sqrt(0.5) + std::sqrt(3599.0 / 12)) / 2, 1e-9);
  EXPECT_NEAR(motion->LeastGyration, std::sqrt(0.5), 1e-12);
  EXPECT_EQ(motion->MeanDisplacement, 30.0);
  EXPECT_EQ(motion->LeastDisplacement, 0.0);
  EXPECT_EQ(motion->MeanSquaredDisplacement, 1800.0);
  EXPECT_EQ(motion->Trapped, 1);
  // Too short an interval to call an agent trapped.
  EXPECT_FALSE(MotionOf(tracks, kTrappedLeastSteps - 1)->Trapped.has_value());
  EXPECT_FALSE(MotionOf({}, 60).has_value());
}

TEST(FieldShapeTest, TheValuesBeforeTheShift) {
  // Held 0 1 3 after a shift by 2: the field was 2 3 5, mean 10/3, deviation
  // sqrt(42/27).
  const std::vector<double> shifted = {0.0, 1.0, 3.0};
  const std::optional<TFieldShape> field = FieldShapeOf(shifted, 2.0);
  ASSERT_TRUE(field.has_value());
  EXPECT_EQ(field->Low, 2.0);
  EXPECT_EQ(field->High, 5.0);
  EXPECT_EQ(field->Range(), 3.0);
  ASSERT_TRUE(field->Contrast.has_value());
  EXPECT_NEAR(*field->Contrast, std::sqrt(42.0 / 27) / (10.0 / 3), 1e-15);
  // A field of zeros has no contrast.
  EXPECT_FALSE(FieldShapeOf(std::vector<double>{0.0, 0.0}, 0.0)->Contrast.has_value());
}

TEST(VisitsTest, CountsGapsAndWhosePath) {
  TCellList cells;
  cells.Resize(3, 3);
  TVisitTally tally;
  MarkVisit(cells, 4, 0, 1, tally);
  MarkVisit(cells, 4, 1, 1, tally);  // a second agent on the cell in the same step
  MarkVisit(cells, 4, 0, 5, tally);
  EXPECT_EQ(cells.VisitCounts()[4], 3u);
  EXPECT_EQ(cells.LastVisitors()[4], 0);
  EXPECT_EQ(cells.LastVisitSteps()[4], 5);
  EXPECT_EQ(cells.Visited()[4], 1);
  EXPECT_EQ(tally.Visits, 3);
  EXPECT_EQ(tally.NewCells, 1);
  EXPECT_EQ(tally.Revisits, 2);
  EXPECT_EQ(tally.RevisitGaps, 0 + 4);
  EXPECT_EQ(PathOf(cells, 4, 0), TPathKind::OwnPath);
  EXPECT_EQ(PathOf(cells, 4, 1), TPathKind::OthersPath);
  EXPECT_EQ(PathOf(cells, 3, 0), TPathKind::NewCell);
}

// Agent 1 walks one cell behind agent 0 along the top row of a 10 x 10 torus for
// 8 steps, before either wraps: every move of agent 1 lands on the cell agent 0
// has just left.
TEST(RecorderTest, LeaderAndFollower) {
  TScriptedWalk walk(10, 10, {{1, 0}, {0, 0}});
  TMeasureRecorder recorder({.CellMeasures = true, .TrailLeastFollows = 1});
  for (std::int32_t step = 0; step < 8; ++step) walk.Step({{1, 0}, {1, 0}}, recorder);
  const TMeasures m = recorder.Sample(walk.View());
  EXPECT_EQ(m.Step, 8);
  EXPECT_EQ(m.IntervalSteps, 8);
  EXPECT_EQ(m.AgentSteps, 16);
  EXPECT_EQ(m.FollowsOthers, 8);
  EXPECT_EQ(m.ReturnsOwn, 0);
  EXPECT_EQ(m.OntoVisited, 8);
  // Marked: agent 0 on columns 1..8, agent 1 on 0..7; all but the first two a
  // step after the other agent.
  EXPECT_EQ(m.VisitedCells, 9);
  EXPECT_EQ(m.DistinctCells, 9);
  EXPECT_EQ(m.Revisits, 7);
  EXPECT_EQ(m.RevisitTime(), 1.0);
  // Visits 1, 2 x 7, 1 over 100 cells: ranks 92 and 93 hold the ones, 94..100
  // the twos.
  ASSERT_TRUE(m.Concentration.has_value());
  EXPECT_NEAR(m.Concentration->Gini, (83.0 + 85.0 + 2 * (2 * 679 - 7 * 101)) / (100.0 * 16),
              1e-12);
  EXPECT_NEAR(m.Concentration->EffectiveCells, std::pow(2.0, 3.125), 1e-12);
  EXPECT_NEAR(m.Concentration->TopShare, 2.0 / 16, 1e-15);
  // Agent 1 followed onto columns 1..8 once each.
  EXPECT_EQ(m.Trails.Cells, 8);
  EXPECT_EQ(m.Trails.Groups, 1);
  EXPECT_EQ(m.Trails.Largest, 8);
  ASSERT_TRUE(m.Motion.has_value());
  EXPECT_NEAR(m.Motion->MeanGyration, std::sqrt(63.0 / 12), 1e-12);
  EXPECT_EQ(m.Motion->MeanDisplacement, 8.0);
  EXPECT_FALSE(m.Motion->Trapped.has_value());

  // The next interval starts afresh, the run's counts go on. Agent 0 wraps onto
  // column 0, where agent 1 stood at the start; the two cells followed onto,
  // columns 9 and 0, touch across the edge.
  walk.Step({{1, 0}, {1, 0}}, recorder);
  const TMeasures next = recorder.Sample(walk.View());
  EXPECT_EQ(next.IntervalSteps, 1);
  EXPECT_EQ(next.FollowsOthers, 2);
  EXPECT_EQ(next.RunFollowsOthers, 10);
  EXPECT_EQ(next.DistinctCells, 2);
  EXPECT_EQ(next.Trails.Cells, 2);
  EXPECT_EQ(next.Trails.Groups, 1);
  EXPECT_EQ(*next.RunFollowShare(), 10.0 / 18);
}

// One agent circles a 2 x 2 block: after its first lap every move returns to its
// own path.
TEST(RecorderTest, CirclingAgent) {
  TScriptedWalk walk(10, 10, {{4, 4}});
  TMeasureRecorder recorder;
  const std::int32_t turns[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (std::int32_t step = 0; step < 60; ++step) {
    walk.Step({{turns[step % 4][0], turns[step % 4][1]}}, recorder);
  }
  const TMeasures m = recorder.Sample(walk.View());
  EXPECT_EQ(m.ReturnsOwn, 57);
  EXPECT_EQ(m.FollowsOthers, 0);
  EXPECT_EQ(m.DistinctCells, 4);
  ASSERT_TRUE(m.Motion && m.Motion->Trapped);
  EXPECT_EQ(*m.Motion->Trapped, 1);
}

// One agent circles a 2 x 2 block, back on a cell every 4 steps; another stands
// still, back on its cell every step. Each sample's revisits are its interval's.
TEST(RecorderTest, RevisitsOfEachInterval) {
  TScriptedWalk walk(10, 10, {{4, 4}, {0, 0}});
  TMeasureRecorder recorder;
  const std::int32_t turns[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  const auto step = [&](std::int32_t s) {
    walk.Step({{turns[s % 4][0], turns[s % 4][1]}, {0, 0}}, recorder);
  };
  for (std::int32_t s = 0; s < 6; ++s) step(s);
  // Steps 1..6: the circler back at steps 5 and 6 (gaps 4), the other at 2..6 (gaps 1).
  const TMeasures first = recorder.Sample(walk.View());
  EXPECT_EQ(first.Revisits, 2 + 5);
  EXPECT_EQ(first.RevisitGaps, 8 + 5);
  EXPECT_EQ(*first.RevisitTime(), 13.0 / 7);
  for (std::int32_t s = 6; s < 10; ++s) step(s);
  // Steps 7..10: four revisits each, gaps 4 and 1.
  const TMeasures second = recorder.Sample(walk.View());
  EXPECT_EQ(second.Revisits, 8);
  EXPECT_EQ(second.RevisitGaps, 16 + 4);
  EXPECT_EQ(*second.RevisitTime(), 2.5);
  EXPECT_EQ(second.RunRevisits, 15);
  EXPECT_EQ(second.RunRevisitGaps, 33);
  EXPECT_EQ(*second.RunRevisitTime(), 2.2);
  // An interval of no step has no revisit to time.
  const TMeasures empty = recorder.Sample(walk.View());
  EXPECT_EQ(empty.Revisits, 0);
  EXPECT_FALSE(empty.RevisitTime().has_value());
  EXPECT_EQ(*empty.RunRevisitTime(), 2.2);
}

}  // namespace
}  // namespace trevolin
