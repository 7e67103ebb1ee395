// The measures of a run: samples split the move counts into intervals that add
// up to the run's, and the shares are none until an agent has moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "Measures.h"
#include "TestHost.h"

namespace trevolin {
namespace {

using test::TWorldFixture;

struct TSampleCase {
  const char* Agents;
  std::vector<std::int32_t> SampleAfter;  // steps after which a sample is taken
  // Without a deposit the agents sense the noise alone and turn at random, but
  // not every time.
  bool Deposit = true;
};

// Agents of world whose sensed sum in the last step was too weak to steer by.
std::int64_t AgentsTurnedAtRandom(const TWorld& world) {
  return std::count_if(world.Agents.begin(), world.Agents.end(),
                       [](const TAgent& agent) { return agent.SensedTooWeak(); });
}

class MeasuresTest : public ::testing::TestWithParam<TSampleCase> {};

TEST_P(MeasuresTest, IntervalsAddUpToTheRun) {
  const TSampleCase& c = GetParam();
  TWorldFixture f;
  f.Host.EditAnzAg = c.Agents;
  f.Host.EditSize = "10";
  if (!c.Deposit) f.Host.EDScale = "0";
  f.World.SetupWorld();
  TMeasureRecorder recorder;
  TMoveCounts interval, run;
  TVisitTally intervalVisits, runVisits;  // revisits and their gaps
  std::int32_t previousSample = 0;
  const std::int32_t steps = c.SampleAfter.empty() ? 0 : c.SampleAfter.back();
  for (std::int32_t step = 1; step <= steps; ++step) {
    f.World.SimStep();
    recorder.CountStep(f.World);
    interval.RandomTurns += static_cast<std::int32_t>(AgentsTurnedAtRandom(f.World));
    interval.OntoVisited += f.World.MoveCounts.OntoVisited;
    intervalVisits.Revisits += f.World.VisitTally.Revisits;
    intervalVisits.RevisitGaps += f.World.VisitTally.RevisitGaps;
    if (std::find(c.SampleAfter.begin(), c.SampleAfter.end(), step) == c.SampleAfter.end()) {
      continue;
    }
    const std::int64_t agents = static_cast<std::int64_t>(f.World.Agents.size());
    run.RandomTurns += interval.RandomTurns;
    run.OntoVisited += interval.OntoVisited;
    runVisits.Revisits += intervalVisits.Revisits;
    runVisits.RevisitGaps += intervalVisits.RevisitGaps;
    const TMeasures m = recorder.Sample(f.World);
    EXPECT_EQ(m.Step, step);
    EXPECT_EQ(m.AgentSteps, agents * (step - previousSample));
    EXPECT_EQ(m.RandomTurns, interval.RandomTurns);
    EXPECT_EQ(m.OntoVisited, interval.OntoVisited);
    EXPECT_EQ(m.RunAgentSteps, agents * step);
    EXPECT_EQ(m.RunRandomTurns, run.RandomTurns);
    EXPECT_EQ(m.RunOntoVisited, run.OntoVisited);
    EXPECT_EQ(m.Revisits, intervalVisits.Revisits);
    EXPECT_EQ(m.RevisitGaps, intervalVisits.RevisitGaps);
    EXPECT_EQ(m.RunRevisits, runVisits.Revisits);
    EXPECT_EQ(m.RunRevisitGaps, runVisits.RevisitGaps);
    EXPECT_EQ(m.RunReuseShare().has_value(), agents > 0);
    if (agents > 0) {
      EXPECT_EQ(*m.RunReuseShare(), static_cast<double>(run.OntoVisited) /
                                        static_cast<double>(agents * step));
    }
    EXPECT_EQ(m.GlobalMax - m.GlobalMin, m.FieldSpread());
    EXPECT_EQ(m.GlobalMin, f.World.GlobalMin);
    std::int64_t visited = 0;
    for (std::int32_t y = 0; y < f.World.Rows; ++y) {
      for (std::int32_t x = 0; x < f.World.Cols; ++x) visited += f.World.Cells[x][y].Visited;
    }
    EXPECT_EQ(m.VisitedCells, visited);
    // Every move lands on a new cell, the agent's own path or another's.
    EXPECT_EQ(m.FollowsOthers + m.ReturnsOwn, m.OntoVisited);
    EXPECT_EQ(m.RunFollowsOthers + m.RunReturnsOwn, m.RunOntoVisited);
    // Every step marks every agent's cell once.
    const std::uint32_t* counts = f.World.Cells.VisitCounts();
    EXPECT_EQ(std::accumulate(counts, counts + f.World.Cells.Count(), std::int64_t{0}),
              agents * step);
    EXPECT_EQ(m.IntervalSteps, step - previousSample);
    EXPECT_EQ(m.VisitedFraction,
              static_cast<double>(visited) / static_cast<double>(f.World.Cols * f.World.Rows));
    interval = {};
    intervalVisits = {};
    previousSample = step;
  }
  if (!c.Deposit) {
    // The case is there for the random turns: some, but not every move.
    EXPECT_GT(run.RandomTurns, 0);
    EXPECT_LT(run.RandomTurns, static_cast<std::int64_t>(f.World.Agents.size()) * steps);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, MeasuresTest,
                         ::testing::Values(TSampleCase{"10", {1, 2, 3}},
                                           TSampleCase{"10", {4, 8, 11}},
                                           TSampleCase{"3", {25}},
                                           TSampleCase{"0", {2, 5}},
                                           TSampleCase{"20", {3, 7, 12}, false}));

TEST(MeasuresTest, NoShareBeforeAnyMove) {
  TWorldFixture f;
  f.World.SetupWorld();
  TMeasureRecorder recorder;
  const TMeasures m = recorder.Sample(f.World);
  EXPECT_EQ(m.Step, 0);
  EXPECT_FALSE(m.ReuseShare().has_value());
  EXPECT_FALSE(m.RunReuseShare().has_value());
  EXPECT_EQ(m.VisitedCells, 0);
}

}  // namespace
}  // namespace trevolin
