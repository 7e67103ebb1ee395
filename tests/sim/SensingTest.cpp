// Agents: the sensing sector, steering by the shares or at random, and moving.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Errors.h"
#include "TestHost.h"

namespace trevolin {
namespace {

using test::TScriptedRandom;
using test::TTestHost;

// The direction an angle m (whole degrees) maps to, as the sector's ends are read.
TDirection DirectionOfAngle(int m) {
  // Folds into 0..359 first, because callers pass heading - t down to -180 and heading + t up to
  // 540: -22 becomes 338 and 382 becomes 22, both {1, 0}.
  m = ((m % 360) + 360) % 360;
  // The eight arcs are not equally wide: 68..113 holds 46 degrees, 114..157 holds 44, and the one
  // around 0 holds 45. The exceptions in AllowedCounts come from these uneven limits, so the two
  // functions must change together.
  if (m >= 338 || m <= 22) return {1, 0};
  if (m <= 67) return {1, 1};
  if (m <= 113) return {0, 1};
  if (m <= 157) return {-1, 1};
  if (m <= 203) return {-1, 0};
  if (m <= 247) return {-1, -1};
  if (m <= 293) return {0, -1};
  return {1, -1};
}

// Numbers the directions from 1 by their place in kOctants. A direction missing from the table
// would get one more than its length, not an error.
int OctantOf(TDirection d) {
  return static_cast<int>(std::find(std::begin(kOctants), std::end(kOctants), d) -
                          std::begin(kOctants)) + 1;
}

// The candidate counts a threshold allows, with the listed exceptions.
std::set<int> AllowedCounts(int heading, int t) {
  // At 180 both ends of the sector are the same angle, heading + 180, so one candidate is left.
  if (t == 0 || t == 180) return {1};
  if (t <= 22) return {1, 2};
  if (t <= 44) return {2, 3};
  // Heading 68 has its ends at 23 and 113, the first degree of one arc and the last of the next,
  // so they span 2 directions. Heading 338 has them at 293 and 23, just outside the arcs between,
  // and spans 4.
  if (t == 45) return {heading == 68 ? 2 : heading == 338 ? 4 : 3};
  if (t <= 67) return {3, 4};
  if (t <= 89) return {4, 5};
  if (t == 90) return {heading == 113 ? 4 : heading == 293 ? 6 : 5};
  if (t <= 112) return {5, 6};
  if (t <= 134) return {6, 7};
  if (t == 135) return {heading == 158 ? 6 : heading == 248 ? 8 : 7};
  if (t <= 157) return {7, 8};
  // From 158 to 179 the sector nearly closes. If its ends fall in neighbouring arcs it holds 8
  // directions; if they fall in the same arc, the count modulo 8 gives 1.
  return {1, 8};
}

TEST(SectorTest, EveryHeadingAndThresholdMapsItsEndsAndCountsItsCandidates) {
  // One vector serves all the calls, so the checks also require SectorDirections to replace what
  // the call before left in it.
  std::vector<TDirection> directions;
  for (int heading = 0; heading <= 360; ++heading) {
    for (int t = 0; t <= 180; ++t) {
      SectorDirections(heading, t, directions);
      const int start = OctantOf(DirectionOfAngle(heading - t));
      const int end = OctantOf(DirectionOfAngle(heading + t));
      const int n = static_cast<int>(directions.size());
      // Counts from the start arc round to the end arc, both included; the + 8 keeps the
      // difference from going negative where the sector crosses the end of the table. Heading 0
      // with threshold 45 runs from 315 to 45 degrees, two places on, so n is 3.
      ASSERT_EQ(n, (end - start + 8) % 8 + 1) << heading << " " << t;
      ASSERT_TRUE(AllowedCounts(heading, t).count(n)) << heading << " " << t << " n=" << n;
      for (int j = 0; j < n; ++j) {
        // Order matters as well as membership: candidates run from the heading - t end by rising
        // angle, and ChangeHeading breaks ties by that order.
        ASSERT_EQ(directions[static_cast<std::size_t>(j)], kOctants[(start - 1 + j) % 8]);
      }
    }
  }
}

TEST(SectorTest, SpecialThresholds) {
  std::vector<TDirection> directions;
  // The headings whose ends at 157 leave out one direction: 45 has them at 248 and 202, so {-1,
  // -1}, which covers 204..247, is missed.
  const std::set<int> seven = {45, 46, 135, 136, 180, 225, 315, 316};
  // At 179 the ends lie two degrees apart behind the agent, and 8 directions come out only where a
  // limit between arcs falls between them. Heading 23 gives 204 and 202, in different arcs;
  // heading 22 gives 203 and 201, in the same one.
  const std::set<int> eightAt179 = {23,  24,  67,  68,  113, 114, 157, 158,
                                    202, 203, 247, 248, 293, 294, 337, 338};
  for (int heading = 0; heading <= 360; ++heading) {
    SectorDirections(heading, 157, directions);
    EXPECT_EQ(directions.size(), seven.count(heading % 360) ? 7u : 8u) << heading;
    SectorDirections(heading, 179, directions);
    EXPECT_EQ(directions.size(), eightAt179.count(heading % 360) ? 8u : 1u) << heading;
    SectorDirections(heading, 180, directions);
    ASSERT_EQ(directions.size(), 1u);
    EXPECT_EQ(directions[0], DirectionOfAngle(heading + 180)) << heading;
  }
  // A heading of 360 is a legal value that ChangeHeading can leave behind, so it has to sense
  // exactly as 0 does.
  std::vector<TDirection> at360;
  for (int t = 0; t <= 180; ++t) {
    SectorDirections(0, t, directions);
    SectorDirections(360, t, at360);
    EXPECT_EQ(directions, at360) << t;
  }
}

// Candidates are compared as a sequence, so each row lists them from the heading - Threshold end
// onwards.
struct TSectorCase {
  int Heading, Threshold;
  std::vector<TDirection> Candidates;
};

class SectorExampleTest : public ::testing::TestWithParam<TSectorCase> {};

TEST_P(SectorExampleTest, WorkedExamples) {
  std::vector<TDirection> directions;
  SectorDirections(GetParam().Heading, GetParam().Threshold, directions);
  EXPECT_EQ(directions, GetParam().Candidates);
}

// Headings 113 and 114 stand on either side of a limit between arcs. With threshold 90 the ends
// move from 23 and 203 to 24 and 204, which adds {-1, -1} as a fifth candidate.
INSTANTIATE_TEST_SUITE_P(
    Table, SectorExampleTest,
    ::testing::ValuesIn(std::vector<TSectorCase>{
        {0, 0, {{1, 0}}},
        {113, 0, {{0, 1}}},
        {114, 0, {{-1, 1}}},
        {0, 45, {{1, -1}, {1, 0}, {1, 1}}},
        {113, 90, {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}}},
        {114, 90, {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}},
        {0, 157, {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}}},
        {45, 157, {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}},
        {180, 157, {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}},
        {0, 179, {{-1, 0}}},
        {113, 179, {{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}}},
        {0, 180, {{-1, 0}}},
        {90, 180, {{0, -1}}},
    }));

// A bound belongs to the octant it closes: 45 is still 1 and 46 is 2, and 360 is 8 although 0 is
// 1. Beyond the circle, 362 counts as 2 degrees and -2 as 358.
TEST(OctantTest, BoundsOutsideTheCircleFoldBackIntoIt) {
  EXPECT_EQ(OctantOfBound(0), 1);
  EXPECT_EQ(OctantOfBound(45), 1);
  EXPECT_EQ(OctantOfBound(46), 2);
  EXPECT_EQ(OctantOfBound(360), 8);
  EXPECT_EQ(OctantOfBound(362), 1);
  EXPECT_EQ(OctantOfBound(-2), 8);
}

// ChangeHeading on an agent whose sensing is given directly.
TAgent SensedAgent(int heading, double senseSum, std::vector<TDirection> directions,
                   std::vector<double> shares) {
  // Directions and Shares run in parallel, share i belonging to direction i, so callers pass lists
  // of equal length, or both empty for a random turn.
  TAgent agent;
  agent.Heading = heading;
  agent.SenseSum = senseSum;
  agent.Directions = std::move(directions);
  agent.Shares = std::move(shares);
  return agent;
}

TEST(ChangeHeadingTest, TheRandomTurnStepsByTheHeadingBeforeItIsNormalised) {
  // Step table of the random turn for every heading it can reach.
  auto expectedStep = [](int h) -> TDirection {
    // Negative headings down to -30 have limits of their own, tested before the folded ones, and
    // these differ at the edges: -150 steps {-1, 0}, while 210, the same angle, steps {-1, -1}.
    const int m = ((h % 360) + 360) % 360;
    if (h >= -180 && h <= -150) return {-1, 0};
    if (h >= -149 && h <= -120) return {-1, -1};
    if (h >= -119 && h <= -60) return {0, -1};
    if (h >= -59 && h <= -30) return {1, -1};
    if (m >= 330 || m <= 29) return {1, 0};
    if (m <= 59) return {1, 1};
    if (m <= 119) return {0, 1};
    if (m <= 149) return {-1, 1};
    if (m <= 209) return {-1, 0};
    if (m <= 239) return {-1, -1};
    if (m <= 299) return {0, -1};
    return {1, -1};
  };
  // A turn of at most 180 from a heading in 0..360 reaches -180..540. The clamp picks the nearest
  // legal start: target -150 starts at 0 with draws 150 and 0, target 400 starts at 360 with draws
  // 40 and 1.
  for (int target = -180; target <= 540; ++target) {
    const int start = std::clamp(target, 0, 360);
    TAgent agent = SensedAgent(start, 0.0, {}, {});
    TScriptedRandom random;
    random.Whole = {std::abs(target - start), target >= start ? 1 : 0};
    agent.ChangeHeading(180, 0, smHillClimb, random);
    // The angle is drawn first, from threshold + 1 values so that the threshold itself can come
    // up, then the sign, where 1 adds. Swapping the draws would change every scripted run.
    EXPECT_EQ(random.WholeRanges, (std::vector<std::int32_t>{181, 2}));
    const TDirection step{agent.StepX, agent.StepY};
    EXPECT_EQ(step, expectedStep(target)) << target;
    // Only values outside 0..360 are brought back, so 360 stays 360 and is not turned into 0.
    const int normalised = target < 0 ? target + 360 : target > 360 ? target - 360 : target;
    EXPECT_EQ(agent.Heading, normalised) << target;
  }
}

// The last two rows both end at heading 330 but step differently, since one gets there as -30 and
// the other as 300 + 30. The sense sum of 3.0 is the largest that still turns at random.
TEST(ChangeHeadingTest, NamedRandomTurns) {
  struct TTurn {
    int Start, Angle, Sign, Heading;
    TDirection Step;
  };
  for (const TTurn& turn : std::vector<TTurn>{{0, 30, 1, 30, {1, 1}},
                                               {0, 60, 1, 60, {0, 1}},
                                               {0, 30, 0, 330, {1, -1}},
                                               {300, 30, 1, 330, {1, 0}}}) {
    TAgent agent = SensedAgent(turn.Start, 3.0, {}, {});
    TScriptedRandom random;
    random.Whole = {turn.Angle, turn.Sign};
    agent.ChangeHeading(157, 0, smHillClimb, random);
    EXPECT_EQ(agent.Heading, turn.Heading);
    EXPECT_EQ((TDirection{agent.StepX, agent.StepY}), turn.Step) << turn.Start << "+" << turn.Angle;
  }
}

// Ranges pins the number and order of the draws as well as their limits, because an extra or
// missing draw would shift the random sequence for everything after it.
struct TSteerCase {
  const char* Name;
  double SenseSum;
  std::int32_t Mode, Wiggle;
  std::vector<double> Shares;
  std::deque<std::int32_t> Draws;
  std::vector<std::int32_t> Ranges;  // the n of every draw, in order
  TDirection Step;
  int Heading;
};

class SteerTest : public ::testing::TestWithParam<TSteerCase> {};

// Candidates (-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0): the shares pick one.
TEST_P(SteerTest, ChoosesByTheShares) {
  // The candidate list is cut to the number of shares, which keeps the two parallel.
  const TSteerCase& c = GetParam();
  const std::vector<TDirection> candidates = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  TAgent agent = SensedAgent(0, c.SenseSum,
                             {candidates.begin(), candidates.begin() + c.Shares.size()}, c.Shares);
  TScriptedRandom random;
  random.Whole = c.Draws;
  agent.ChangeHeading(157, c.Wiggle, c.Mode, random);
  EXPECT_EQ(random.WholeRanges, c.Ranges) << c.Name;
  EXPECT_EQ((TDirection{agent.StepX, agent.StepY}), c.Step) << c.Name;
  EXPECT_EQ(agent.Heading, c.Heading) << c.Name;
}

// A wiggle of 0 still makes two draws, with ranges 1 and 2, and turns the heading after the step
// is chosen. Roulette draws r from 100 first and takes the first candidate whose running total is
// at least r: shares 30, 30, 40 total 30, 60, 100, so r = 61 takes the third. With -50 and 150 the
// totals are -50 and 100, so even r = 0 passes over the first.
INSTANTIATE_TEST_SUITE_P(
    Table, SteerTest,
    ::testing::ValuesIn(std::vector<TSteerCase>{
        {"hill ties keep the first", 9, smHillClimb, 0, {20, 20, 20, 20, 20}, {0, 1}, {1, 2}, {-1, 0}, 180},
        {"hill picks the largest", 9, smHillClimb, 0, {10, 50, 10, 0, 30}, {0, 0}, {1, 2}, {-1, -1}, 225},
        {"hill heading -90 is 270", 9, smHillClimb, 0, {0, 0, 90, 5, 5}, {0, 1}, {1, 2}, {0, -1}, 270},
        {"hill heading -45 is 315", 9, smHillClimb, 0, {0, 0, 0, 90, 10}, {0, 1}, {1, 2}, {1, -1}, 315},
        {"hill heading 0 not 360", 9, smHillClimb, 0, {0, 0, 0, 10, 90}, {0, 1}, {1, 2}, {1, 0}, 0},
        {"wiggle 180 reaches 360", 9, smHillClimb, 180, {90, 10}, {180, 1}, {181, 2}, {-1, 0}, 360},
        {"wiggle turns, step stays", 9, smHillClimb, 10, {90, 10}, {7, 0}, {11, 2}, {-1, 0}, 173},
        {"roulette r 0 takes a zero share", 9, smRoulette, 0, {0, 100}, {0, 0, 1}, {100, 1, 2}, {-1, 0}, 180},
        {"roulette -50 150 at r 0", 9, smRoulette, 0, {-50, 150}, {0, 0, 1}, {100, 1, 2}, {-1, -1}, 225},
        {"roulette -50 150 at r 99", 9, smRoulette, 0, {-50, 150}, {99, 0, 1}, {100, 1, 2}, {-1, -1}, 225},
        {"roulette running total", 9, smRoulette, 0, {30, 30, 40}, {61, 0, 1}, {100, 1, 2}, {0, -1}, 270},
        {"roulette short total ends at the last", 9, smRoulette, 0, {30, 30, 38}, {99, 0, 1}, {100, 1, 2}, {0, -1}, 270},
        {"sum of 3 turns at random", 3.0, smHillClimb, 0, {50, 50}, {0, 1}, {158, 2}, {1, 0}, 0},
        {"just above 3 steers", 3.0000000000000004, smHillClimb, 0, {50, 50}, {0, 1}, {1, 2}, {-1, 0}, 180},
        {"no positive share turns at random", 9, smHillClimb, 0, {-10, 0}, {5, 0}, {158, 2}, {1, 0}, 355},
        {"unknown mode turns at random", 9, 0, 0, {50, 50}, {5, 1}, {158, 2}, {1, 0}, 5},
    }));

// Sense and MoveAgents on a 40 x 40 world whose field the test sets.
class MoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host.EditSize = "10";
    Host.EditAnzAg = "1";
    Random.Whole = {0, 0, 0};  // placement: column, row, heading
    World.SetupWorld();
  }
  TAgent& Agent() { return World.Agents[0]; }
  // Sets the cell and heading alone; PosX and PosY keep their old values until a move works them
  // out again.
  void Place(int x, int y, int heading) {
    Agent().GridX = x;
    Agent().GridY = y;
    Agent().Heading = heading;
  }
  // World is built from Host and Random, and members are initialised in the order they are
  // declared, so these two must stay above it.
  TTestHost Host;
  TScriptedRandom Random;
  TWorld World{Host, Random};
};

TEST_F(MoveTest, SensesNoisySamplesAndTheirShares) {
  Place(5, 5, 0);
  Host.Thresh = 45;  // candidates (1, -1), (1, 0), (1, 1)
  Host.ENoise = "2";
  World.Cells[6][4].Value = 1.0;
  World.Cells[6][5].Value = 2.0;
  World.Cells[6][6].Value = 3.0;
  Random.Real = {0.5, 0.75, 0.25};  // noise 0, +0.5, -0.5
  World.Sense(0);
  EXPECT_EQ(Agent().Directions, (std::vector<TDirection>{{1, -1}, {1, 0}, {1, 1}}));
  EXPECT_EQ(Agent().SenseSum, 6.0);
  // The samples are 1, 2.5 and 2.5. The expected shares are worked out in Extended and narrowed
  // once at the end, since the comparison is exact and double arithmetic could differ in the last
  // bit.
  EXPECT_EQ(Agent().Shares, (std::vector<double>{static_cast<double>(Extended{1.0} / 6 * 100),
                                                static_cast<double>(Extended{2.5} / 6 * 100),
                                                static_cast<double>(Extended{2.5} / 6 * 100)}));
}

TEST_F(MoveTest, StepsOneCellAndWrapsAtTheEdges) {
  struct TEdge {
    int X, Y, Heading, NewX, NewY;
  };
  Host.Thresh = 0;
  Host.ENoise = "0";
  // The rows cross the right edge, the top edge and a corner; heading 135 steps {-1, 1}, which
  // takes (0, 39) to (39, 0).
  for (const TEdge& edge : std::vector<TEdge>{{39, 7, 0, 0, 7}, {7, 0, 270, 7, 39}, {0, 39, 135, 39, 0}}) {
    Place(edge.X, edge.Y, edge.Heading);
    // A sum of 5 is above the 3 that ChangeHeading needs to steer, so the step follows the heading
    // and not a random turn.
    for (TCellRef cell : World.Cells.Flat()) cell.Value = 5.0;  // one candidate worth 5: steer
    Random.Real = {0.5};
    Random.Whole = {0, 1};
    World.MoveAgents();
    EXPECT_EQ(Agent().GridX, edge.NewX);
    EXPECT_EQ(Agent().GridY, edge.NewY);
    EXPECT_EQ(Agent().PosX, edge.NewX * 10 + 5);
    EXPECT_EQ(Agent().PosY, edge.NewY * 10 + 5);
  }
}

TEST_F(MoveTest, AZeroSumFailsAsInvalidOrDivisionByZero) {
  Place(5, 5, 0);
  Host.Thresh = 45;
  Host.ENoise = "0";
  Random.Real = {0.1, 0.2, 0.3};
  // With no field and no noise the first share is 0 / 0, an invalid operation. Below, it is 0.5 /
  // 0, which raises the other error.
  EXPECT_THROW(World.Sense(0), EInvalidOp);
  Host.ENoise = "2";
  Random.Real = {0.75, 0.25, 0.5};  // samples +0.5, -0.5, 0: sum 0, first sample not 0
  EXPECT_THROW(World.Sense(0), EZeroDivide);
  EXPECT_EQ(Agent().SenseSum, 0.0);
}

TEST_F(MoveTest, ABadNoiseTextFailsAfterTheDirectionsAreRebuilt) {
  Place(5, 5, 0);
  // A value that sensing must clear: the sum reads 0 afterwards though the conversion failed,
  // while the agent has not left its cell.
  Agent().SenseSum = 42.0;
  Host.Thresh = 45;
  Host.ENoise = "4a";
  EXPECT_THROW(World.MoveAgents(), EConvertError);
  EXPECT_EQ(Agent().Directions.size(), 3u);
  EXPECT_EQ(Agent().SenseSum, 0.0);
  EXPECT_EQ(Agent().GridX, 5);
}

TEST_F(MoveTest, SamplesBeyondTheDoubleRangeOverflow) {
  Place(5, 5, 0);
  Host.Thresh = 0;
  Host.ENoise = "1.7e308";
  World.Cells[6][5].Value = 1.7e308;
  // The noise adds 0.499 times 1.7e308, which brings the sample to about 2.55e308, past the
  // largest double of about 1.8e308.
  Random.Real = {0.999};
  EXPECT_THROW(World.Sense(0), EOverflow);
}

TEST(LongRunTest, DefaultWorldSteps1000TimesOneCellAtATimeAndLeavesTrails) {
  test::TWorldFixture f;
  f.World.SetupWorld();
  for (int step = 0; step < 1000; ++step) {
    // A copy, because SimStep moves the agents in place and the old cells are needed for the
    // comparison.
    const std::vector<TAgent> before = f.World.Agents;
    ASSERT_NO_THROW(f.World.SimStep());
    for (std::size_t i = 0; i < before.size(); ++i) {
      const TAgent& agent = f.World.Agents[i];
      ASSERT_TRUE(agent.GridX >= 0 && agent.GridX < 101 && agent.GridY >= 0 && agent.GridY < 101);
      const int dx = (agent.GridX - before[i].GridX + 101) % 101;
      const int dy = (agent.GridY - before[i].GridY + 101) % 101;
      // Differences are taken modulo the 101 cells of a side, so 100 means one cell back, also
      // across an edge. The last term requires that the agent did move.
      ASSERT_TRUE((dx <= 1 || dx == 100) && (dy <= 1 || dy == 100) && (dx || dy));
      ASSERT_GE(agent.Heading, 0);
      ASSERT_LE(agent.Heading, 360);
    }
  }
  EXPECT_EQ(f.World.StepCount, 1000);
  const auto visited = std::count_if(f.World.Cells.Flat().begin(), f.World.Cells.Flat().end(),
                                     [](const TCell& cell) { return cell.Visited == 1; });
  EXPECT_GT(visited, 1000);
}

}  // namespace
}  // namespace trevolin
