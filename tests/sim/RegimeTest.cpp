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
                      TRegimeCase{"RandomWalkers", 100, RandomStarts(), &RandomWalk,
                                  TRegime::Spread}),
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
