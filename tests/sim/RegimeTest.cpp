// The regime rules on small worlds built to be each regime.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>

#include "Regime.h"
#include "ScriptedWalk.h"

namespace trevolin {
namespace {

using test::TScriptedWalk;
using TMoves = std::vector<TScriptedWalk::TCellPos>;

// Around the ring of a 3 x 3 block, two moves a side.
const TScriptedWalk::TCellPos kRing[8] = {{1, 0}, {1, 0}, {0, 1}, {0, 1},
                                          {-1, 0}, {-1, 0}, {0, -1}, {0, -1}};

struct TRegimeCase {
  const char* Name;
  std::int32_t Cols;
  TMoves Starts;
  std::function<TMoves(std::int32_t step)> Moves;
  std::optional<TRegime> Expected;
};

void PrintTo(const TRegimeCase& c, std::ostream* out) { *out << c.Name; }

class RegimeTest : public ::testing::TestWithParam<TRegimeCase> {};

// 400 steps; the regime is told from the second half, as a run tells it.
TEST_P(RegimeTest, BuiltWorlds) {
  const TRegimeCase& c = GetParam();
  TScriptedWalk walk(c.Cols, c.Cols, c.Starts);
  TMeasureRecorder recorder;
  for (std::int32_t step = 0; step < 400; ++step) {
    walk.Step(c.Moves(step), recorder);
    if (step + 1 == 200) recorder.Sample(walk.View());
  }
  const TMeasures settled = recorder.Sample(walk.View());
  EXPECT_EQ(RegimeName(RegimeOf(settled, static_cast<std::int64_t>(c.Starts.size()), false)),
            RegimeName(c.Expected));
}

TMoves Circle(std::int32_t step) {
  const std::int32_t turns[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  return {{turns[step % 4][0], turns[step % 4][1]}};
}

// Round the ring of a 4 x 4 block, three moves a side: a radius of gyration of
// sqrt(38 / 12), past the trapped agents' 1.5, on 12 cells.
TMoves WiderCircle(std::int32_t step) {
  const std::int32_t turns[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  const std::int32_t side = (step / 3) % 4;
  return {{turns[side][0], turns[side][1]}};
}

// Three agents, far apart, each round the ring of its own 8 x 8 block, seven
// moves a side: 28 cells each, a radius of gyration near 2.9.
TMoves WideLoops(std::int32_t step) {
  const std::int32_t turns[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  const std::int32_t side = (step / 7) % 4;
  return TMoves(3, {turns[side][0], turns[side][1]});
}

// Six agents round the ring of one 3 x 3 block, at six places on it.
TMoves Huddle(std::int32_t step) {
  TMoves moves;
  for (std::int32_t agent = 0; agent < 6; ++agent) moves.push_back(kRing[(step + agent) % 8]);
  return moves;
}

// The ring's cells where Huddle's agents start, each at its place of the ring.
TMoves HuddleStarts() {
  TMoves starts;
  for (std::int32_t agent = 0; agent < 6; ++agent) {
    std::int32_t x = 10, y = 10;
    for (std::int32_t i = 0; i < agent; ++i) {
      x += kRing[i].first;
      y += kRing[i].second;
    }
    starts.push_back({x, y});
  }
  return starts;
}

// Three agents three cells apart round a row of a 100-cell torus, each on the
// cells the ones ahead of it left.
TMoves Queue(std::int32_t) { return TMoves(3, {1, 0}); }

TMoves QueueStarts() { return {{6, 0}, {3, 0}, {0, 0}}; }

// The same queue leaping two cells a move round a row of a 200-cell torus: every
// move of the second half follows another agent, but onto every other cell of
// the row, no two of them touching; trail cells, yet no path of them.
TMoves LeapingQueue(std::int32_t) { return TMoves(3, {2, 0}); }

TMoves LeapingQueueStarts() { return {{12, 0}, {6, 0}, {0, 0}}; }

// Ten random walkers; one generator for the whole run.
TMoves RandomWalk(std::int32_t step) {
  static std::mt19937 generator;
  if (step == 0) generator.seed(7);
  TMoves moves;
  for (std::int32_t agent = 0; agent < 10; ++agent) {
    const auto direction = static_cast<std::int32_t>(generator() % 8);
    const std::int32_t d = direction < 4 ? direction : direction + 1;  // not 4, staying
    moves.push_back({d % 3 - 1, d / 3 - 1});
  }
  return moves;
}

TMoves RandomStarts() {
  TMoves starts;
  for (std::int32_t agent = 0; agent < 10; ++agent) starts.push_back({agent * 9, agent * 7});
  return starts;
}

INSTANTIATE_TEST_SUITE_P(
    Regimes, RegimeTest,
    ::testing::Values(TRegimeCase{"CirclingALoop", 10, {{4, 4}}, &Circle, TRegime::Trapped},
                      TRegimeCase{"CirclingAWiderLoop", 10, {{4, 4}}, &WiderCircle,
                                  TRegime::Trapped},
                      TRegimeCase{"ThreeOnWideLoops", 60, {{0, 0}, {20, 20}, {40, 40}},
                                  &WideLoops, TRegime::Trapped},
                      TRegimeCase{"HuddledOnABlock", 30, HuddleStarts(), &Huddle,
                                  TRegime::Trapped},
                      TRegimeCase{"FollowingAlongAPath", 100, QueueStarts(), &Queue,
                                  TRegime::Trails},
                      TRegimeCase{"FollowingInLeaps", 200, LeapingQueueStarts(), &LeapingQueue,
                                  TRegime::Spread},
                      TRegimeCase{"RandomWalkers", 100, RandomStarts(), &RandomWalk,
                                  TRegime::Spread}),
    [](const auto& info) { return std::string(info.param.Name); });

// The trails rule on settled measures set by hand: four agents, 800 moves, 500
// distinct cells, far from confined; the rule needs half the moves following,
// a largest group of trail cells of 3 per agent, 12, and a top share of 0.25.
struct TTrailsRuleCase {
  const char* Name;
  std::int64_t FollowsOthers;
  TTrailCells Trails;
  double TopShare;
  TRegime Expected;
};

void PrintTo(const TTrailsRuleCase& c, std::ostream* out) { *out << c.Name; }

class TrailsRuleTest : public ::testing::TestWithParam<TTrailsRuleCase> {};

TEST_P(TrailsRuleTest, OnTheLargestGroupOfTrailCells) {
  const TTrailsRuleCase& c = GetParam();
  TMeasures settled;
  settled.IntervalSteps = 200;
  settled.AgentSteps = 800;
  settled.DistinctCells = 500;
  settled.FollowsOthers = c.FollowsOthers;
  settled.Trails = c.Trails;
  settled.Concentration.emplace().TopShare = c.TopShare;
  EXPECT_EQ(RegimeName(RegimeOf(settled, 4, false)), RegimeName(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TrailsRuleTest,
    ::testing::Values(
        TTrailsRuleCase{"OneGroupJustLargeEnough", 400, {12, 1, 12}, 0.25, TRegime::Trails},
        TTrailsRuleCase{"ALargeGroupAmongSmallOnes", 400, {20, 5, 12}, 0.25, TRegime::Trails},
        TTrailsRuleCase{"OneCellShortOfAPath", 400, {11, 1, 11}, 0.25, TRegime::Spread},
        // As many trail cells as a path needs, twice over, but in groups of 3.
        TTrailsRuleCase{"ManySmallGroups", 400, {24, 8, 3}, 0.25, TRegime::Spread},
        TTrailsRuleCase{"TooFewFollow", 399, {12, 1, 12}, 0.25, TRegime::Spread},
        TTrailsRuleCase{"VisitsNotGathered", 400, {12, 1, 12}, 0.249, TRegime::Spread}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RegimeTest, FailedAndUndecided) {
  TMeasures settled;
  settled.IntervalSteps = kTrappedLeastSteps;
  EXPECT_EQ(RegimeOf(settled, 10, true), TRegime::Failed);
  EXPECT_FALSE(RegimeOf(settled, 0, false).has_value());
  settled.IntervalSteps = kTrappedLeastSteps - 1;
  EXPECT_FALSE(RegimeOf(settled, 10, false).has_value());
  EXPECT_EQ(RegimeName(std::nullopt), "");
}

}  // namespace
}  // namespace trevolin
