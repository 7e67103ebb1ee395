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

#include "DepositTables.h"
#include "Errors.h"
#include "TestHost.h"

namespace trevolin {
namespace {

using test::Failure;
using test::TWorldFixture;

struct TDepositCase {
  const char* Name;
  std::int32_t PanelWidth, PanelHeight;
  const char* CellSize;
  const char* Scaling;
  std::vector<std::pair<std::int32_t, std::int32_t>> Places;  // the agents' cells
  const char* RandomAgents;  // placed by the setup, before those of Places
  std::int32_t Threads;      // that the fast world shares its rows among
  bool NearTheTop = false;   // start values at the ends of the double range
};

void PrintTo(const TDepositCase& c, std::ostream* out) { *out << c.Name; }

// Every cell gets an uneven start value of its own, so that the sums round.
void FillField(TWorld& world, bool nearTheTop) {
  TRandomGenerator random(99);
  for (TCellRef cell : world.Cells.Flat()) {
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
  fast.World.Threads = c.Threads;
  direct.World.DepositSettings.Direct = true;
  // Twice, so that the second deposit reuses the tables of the first.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Failure([&] { fast.World.Deposit(); }), Failure([&] { direct.World.Deposit(); }));
    ExpectSameCells(fast.World, direct.World);
  }
}


INSTANTIATE_TEST_SUITE_P(
    Cases, FastDepositTest,
    ::testing::ValuesIn(std::vector<TDepositCase>{
        {"DefaultGridScatteredAgents", 404, 404, "4", "0.1", {}, "10", 2},
        {"CornersAndEdges", 404, 404, "4", "0.1", {{0, 0}, {100, 100}, {0, 100}, {100, 0}, {50, 50}}, "0", 1},
        {"SharedCell", 404, 404, "10", "2.5", {{7, 7}, {7, 7}}, "0", 2},
        {"EvenCountsHalfwayAndBeyond", 404, 404, "10", "0.1", {{0, 0}, {20, 20}, {39, 1}}, "0", 2},
        {"OddGridNotSquare", 404, 120, "3", "7.3", {}, "7", 2},
        {"OneColumn", 4, 404, "4", "0.25", {{0, 5}, {0, 100}}, "0", 2},
        {"OneRow", 404, 4, "4", "0.001", {}, "3", 2},
        {"OneCell", 4, 4, "4", "3", {{0, 0}}, "0", 2},
        {"FinestGrid", 404, 404, "1", "0.1", {}, "3", 2},
        {"ThreeBandsOfRows", 404, 404, "4", "0.1", {}, "10", 3},
        {"MoreCoresThanRows", 404, 8, "4", "0.1", {}, "5", 4},
        {"ManyAgentsTwoBands", 404, 404, "8", "0.1", {}, "100", 2},
        {"ZeroScaling", 404, 404, "4", "0", {}, "4", 2},
        {"NegativeZeroScaling", 404, 404, "4", "-0", {}, "4", 2},
        {"SmallestScaling", 404, 404, "4", "4.9e-324", {}, "4", 2},
        {"LargestScalingOnTheLargestValues", 404, 404, "6", "1.7976931348623157e308", {}, "6", 3, true},
        // A negative scaling fails at the first cell with a distance, after the
        // first agent's mark and before any value changes.
        {"NegativeScalingAgentAtTheCorner", 404, 404, "4", "-0.1", {{0, 0}, {9, 9}}, "0", 2},
        {"NegativeScalingAgentInside", 404, 404, "4", "-0.1", {{30, 40}, {9, 9}}, "0", 2},
        {"NegativeScalingOnOneCell", 4, 4, "4", "-2", {{0, 0}, {0, 0}}, "0", 2},
    }),
    [](const ::testing::TestParamInfo<TDepositCase>& info) { return info.param.Name; });

// Whether the extended sum lies exactly halfway between two doubles, where its
// rounding to double goes to the even one.
bool HalfwayBetweenDoubles(Extended sum) {
  const double rounded = static_cast<double>(sum);
  if (sum == rounded) return false;
  const double next = std::nextafter(rounded, sum > rounded ? DBL_MAX : -DBL_MAX);
  return sum == (Extended{rounded} + next) / 2;
}

// The table's growth, held as two doubles, added to values whose last double place
// lies from four times above to 2^-12 of the growth's leading bit: the sums fall
// on and next to the halfway points of both roundings, where a growth off by its
// last bit would round the other way. Each sum against the growth's own sum in
// extended, stored as double; on the SIMD lanes and in Extended alone.
// A single row of distances cells, cell x lying x pixels from cell (0, 0).
struct TOneRow {
  explicit TOneRow(std::int32_t distances) {
    Tables.MeasureOffsets(distances, 1, 1, [](std::int32_t x, std::int32_t) { return x; });
    Cells.Resize(distances, 1);
  }
  TDepositTables Tables;
  TCellList Cells;
  TDepositScratch Scratch;
};

class DepositTableSumTest : public ::testing::TestWithParam<bool> {};

TEST_P(DepositTableSumTest, AddsTheExtendedGrowthBitForBit) {
  const bool lanes = GetParam();
  constexpr std::int32_t kDistances = 700;
  TOneRow row(kDistances);
  auto& [tables, cells, scratch] = row;
  const std::vector<TAgent> agents(1);  // on cell (0, 0)
  TRandomGenerator random(31);
  std::int64_t halfway = 0;
  for (const double scaling : {0.1, 0.25, 1.0, 7.3, 1e-5, 4.9e-324, 1.7976931348623157e308,
                               0.0, -0.0}) {
    tables.ScaleGrowth(scaling);
    for (std::int32_t place = -2; place <= 12; ++place) {
      for (const double sign : {1.0, -1.0}) {
        std::vector<double> before(kDistances);
        for (std::int32_t x = 0; x < kDistances; ++x) {
          const Extended growth = Growth(x, scaling);
          // The growth's binary exponent; every nonzero growth here is a normal number.
          const int exponent =
              growth == 0 ? random.Random(40) - 20 : ExponentOf(BitsOf(growth)) - kExtendedBias;
          double value = sign * std::ldexp(1.0 + random.RandomReal(), exponent - place + 52);
          if (growth == 0 && place == 0) value = sign * 0.0;
          before[static_cast<std::size_t>(x)] = value;
          cells[x][0].Value = value;
        }
        tables.AddGrowth(cells, agents, 0, 1, scratch, lanes, [](std::span<const double>) {});
        for (std::int32_t x = 0; x < kDistances; ++x) {
          const Extended sum = before[static_cast<std::size_t>(x)] + Growth(x, scaling);
          halfway += HalfwayBetweenDoubles(sum) ? 1 : 0;
          ASSERT_EQ(std::bit_cast<std::uint64_t>(cells[x][0].Value),
                    std::bit_cast<std::uint64_t>(StoreDouble(sum)))
              << "scaling " << scaling << ", distance " << x << ", value "
              << before[static_cast<std::size_t>(x)];
        }
      }
    }
  }
  // The values must have met the ties they are there for.
  EXPECT_GT(halfway, 100);
}

// Rows whose every value lies 2^50 to 2^58 times above the largest growth: from
// about 2^53 on, every sum rounds back to the value, and a row found far enough
// above its growth is left as it stands. Near that bound some sums still move a
// value by its last place, which a row taken for unchanged too early would miss.
TEST_P(DepositTableSumTest, RowsFarAboveTheirGrowthChangeOnlyWhereTheSumsDo) {
  const bool lanes = GetParam();
  constexpr std::int32_t kDistances = 300;
  TOneRow row(kDistances);
  auto& [tables, cells, scratch] = row;
  const std::vector<TAgent> agents(3);  // all on cell (0, 0)
  TRandomGenerator random(5);
  std::int64_t changed = 0;
  for (const double scaling : {0.1, 7.3, 1e-300, 0.0}) {
    tables.ScaleGrowth(scaling);
    const double largest = static_cast<double>(Growth(kDistances - 1, scaling));
    for (std::int32_t above = 50; above <= 58; ++above) {
      std::vector<double> before(kDistances);
      for (std::int32_t x = 0; x < kDistances; ++x) {
        // The first value is the row's smallest, a power of two at the bound itself.
        const double value = std::ldexp(scaling == 0.0 ? 1.0 : largest, above) *
                             (x == 0 ? 1.0 : 1.0 + random.RandomReal());
        before[static_cast<std::size_t>(x)] = value;
        cells[x][0].Value = value;
      }
      tables.AddGrowth(cells, agents, 0, 1, scratch, lanes, [](std::span<const double>) {});
      for (std::int32_t x = 0; x < kDistances; ++x) {
        double expected = before[static_cast<std::size_t>(x)];
        for (std::size_t agent = 0; agent < agents.size(); ++agent) {
          expected = StoreDouble(expected + Growth(x, scaling));
        }
        changed += expected == before[static_cast<std::size_t>(x)] ? 0 : 1;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(cells[x][0].Value),
                  std::bit_cast<std::uint64_t>(expected))
            << "scaling " << scaling << ", 2^" << above << " above, distance " << x;
      }
    }
  }
  // Rows at the lower bounds must have had values that the sums move.
  EXPECT_GT(changed, 100);
}

INSTANTIATE_TEST_SUITE_P(Evaluations, DepositTableSumTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Lanes" : "X87"; });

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

// A Diffuse that fails halfway through the grid, in the middle of a row, where Diffuse and Deposit run in
// one pass over the rows: the rows deposited already are taken back, and the
// cells are as Diffuse alone in Extended leaves them, with the distances and
// marks of the step before.
TEST(FastDepositRunTest, AFailingDiffuseLeavesNoDeposit) {
  TWorldFixture f;
  f.World.SetupWorld();
  f.World.SimStep();  // distances and marks to keep
  TCellList& cells = f.World.Cells;
  const std::int32_t middle = cells.Cols() / 2;
  for (std::int32_t dy = 0; dy < 2; ++dy) {
    for (std::int32_t dx = 0; dx < 2; ++dx) cells[middle + dx][cells.Rows() / 2 + dy].Value = 1.5e308;
  }
  f.Host.EDiffuse = "1";
  TCellList expected = cells;
  TLimbo buffer;
  buffer.Resize(cells.Cols(), cells.Rows());
  const std::string failure = Failure([&] { Diffuse(cells.Cols(), cells.Rows(), buffer, 1.0, expected); });
  ASSERT_EQ(failure, EOverflow().what());
  EXPECT_EQ(Failure([&] { f.World.SimStep(); }), failure);
  for (std::size_t i = 0; i < cells.Count(); ++i) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(cells.Values()[i]),
              std::bit_cast<std::uint64_t>(expected.Values()[i]))
        << "cell " << i;
    ASSERT_EQ(cells.Distances()[i], expected.Distances()[i]) << "cell " << i;
    ASSERT_EQ(cells.Visited()[i], expected.Visited()[i]) << "cell " << i;
  }
}

}  // namespace
}  // namespace trevolin
