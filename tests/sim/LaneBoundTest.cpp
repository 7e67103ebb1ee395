// The bounds the lanes' proofs rest on, each met head on: rows just inside and
// just past what a proof allows, against Extended or against the rejection
// the proof needs.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ExactLanes.h"

namespace trevolin {
namespace {

// A row of the lanes: count values from index 0, after before entries in front
// (a row of Diffuse is read from -1), padded as the kernels read it.
struct TPaddedRow {
  TPaddedRow(std::int32_t count, std::int32_t before, double fill)
      : Data(static_cast<std::size_t>(before + count) + kLanePadding, fill), Start(before) {}
  double* Row() { return Data.data() + Start; }
  double& operator[](std::int32_t i) { return Row()[i]; }

  TLaneRow Data;
  std::int32_t Start;
};

// Deposit leaves alone a row whose smallest value lies 2^55 times above its
// largest growth, or more: every sum rounds back to its value. A row at the top
// of a binade, just below a power of two, is where that is closest: there half a
// last place is a quarter of the value's own 2^-53. A growth of 2^-54 of the
// value reaches that midpoint, and Extended's two roundings carry the sum up
// to the power of two.
struct TFarAboveCase {
  const char* Name;
  int Binade;       // the values lie just below 2^(Binade + 1)
  int GrowthBelow;  // each growth is the value over 2^GrowthBelow
  bool Moves;       // whether the Extended sum leaves the value
};

void PrintTo(const TFarAboveCase& c, std::ostream* out) { *out << c.Name; }

class DepositFarAboveTest : public ::testing::TestWithParam<TFarAboveCase> {};

TEST_P(DepositFarAboveTest, GivesTheX87SumsAtTheSkipsBound) {
  const TFarAboveCase& c = GetParam();
  constexpr std::int32_t kCount = 37;  // not a whole number of vectors
  const double value = std::nextafter(std::ldexp(1.0, c.Binade + 1), 0.0);
  const double growth = std::ldexp(value, -c.GrowthBelow);
  TPaddedRow values(kCount, 0, value);
  TPaddedRow hi(kCount, 0, growth);
  TPaddedRow lo(kCount, 0, -0.0);
  // Two agents, the second adding to what the first left.
  const std::vector<TGrowthRun> runs(2, TGrowthRun{hi.Row(), lo.Row()});
  AddGrowthLanes(values.Row(), kCount, runs.data(), runs.size(), growth);
  double expected = value;
  for (const TGrowthRun& run : runs) expected = AddGrowthPlain(expected, run.Hi[0], run.Lo[0]);
  ASSERT_EQ(expected != value, c.Moves) << "the sums must be at the bound";
  for (std::int32_t x = 0; x < kCount; ++x) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(values[x]), std::bit_cast<std::uint64_t>(expected))
        << "column " << x << ": " << values[x] << " for " << expected;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Binades, DepositFarAboveTest,
    ::testing::ValuesIn(std::vector<TFarAboveCase>{
        {"LargestSkippedGrowthNearOne", 0, 55, false},
        {"FirstUnskippedGrowthNearOne", 0, 54, true},
        {"LargestSkippedGrowthHigh", 700, 55, false},
        {"FirstUnskippedGrowthHigh", 700, 54, true},
        {"LargestSkippedGrowthLow", -840, 55, false},
        {"FirstUnskippedGrowthLow", -840, 54, true},
    }),
    [](const ::testing::TestParamInfo<TFarAboveCase>& info) { return std::string(info.param.Name); });

// Diffuse's lanes prove a cell's neighbour sum exact only where its nine values
// S = sum |a| in size and the smallest nonzero m among them hold S < 2^11 m; the
// split of whole rows asks 9 M < 2^11 m of their largest M. Rows of 256 m with
// every third value of the middle row m give every cell nine values of S = 2049 m,
// just past the first bound, and rows past the second: no lane may take a cell.
struct TPastBoundCase {
  const char* Name;
  double Smallest;  // m
  double Strength;
};

void PrintTo(const TPastBoundCase& c, std::ostream* out) { *out << c.Name; }

class DiffusePastBoundTest : public ::testing::TestWithParam<TPastBoundCase> {};

TEST_P(DiffusePastBoundTest, RejectsEveryNeighbourhood) {
  const TPastBoundCase& c = GetParam();
  constexpr std::int32_t kCount = 45;
  const double largest = 256 * c.Smallest;
  TPaddedRow above(kCount + 1, 1, largest);
  TPaddedRow centre(kCount + 1, 1, largest);
  TPaddedRow below(kCount + 1, 1, largest);
  // Any three columns side by side hold one of them, round the row too: the
  // entries -1 and kCount stand for the last and the first column.
  for (std::int32_t x = -1; x <= kCount; ++x) {
    if ((x + 3) % 3 == 2) centre[x] = c.Smallest;
  }
  const TMagnitudes around = Together(
      Together(RowMagnitudes(above.Row(), kCount), RowMagnitudes(centre.Row(), kCount)),
      RowMagnitudes(below.Row(), kCount));
  ASSERT_EQ(around.SmallestNonzero, std::abs(c.Smallest));
  ASSERT_EQ(around.Largest, std::abs(largest));
  TDiffusionColumns columns;
  TPaddedRow out(kCount, 0, 0.0);
  std::vector<std::uint8_t> accepted(kCount + kLanePadding, 1);
  DiffuseLanes(above.Row(), centre.Row(), below.Row(), kCount, around, c.Strength, columns,
               out.Row(), accepted.data());
  for (std::int32_t x = 0; x < kCount; ++x) {
    EXPECT_EQ(accepted[static_cast<std::size_t>(x)], 0) << "column " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Magnitudes, DiffusePastBoundTest,
    ::testing::ValuesIn(std::vector<TPastBoundCase>{
        {"NearOne", 1.0, 0.04},
        {"UnevenNearOne", 1.2345, 0.04},
        {"Negative", -3.0, 0.3},
        {"High", 0x1p700, 0.04},
        {"Low", 0x1p-800, 1.0},
    }),
    [](const ::testing::TestParamInfo<TPastBoundCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace trevolin
