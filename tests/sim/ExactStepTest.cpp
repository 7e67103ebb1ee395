// Long runs of the step on its exact SIMD lanes beside the plain evaluation on the
// x87 unit, compared after every step: every value bit for bit, level, visit
// mark, distance, extreme, agent, move count and failure, and the pictures where
// the fast world paints. The lanes audit themselves all the while (every accepted
// lane computed on the x87 unit as well), and no lane may differ.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "Errors.h"
#include "RandomGenerator.h"
#include "ExactLanes.h"
#include "TestHost.h"

namespace trevolin {
namespace {

// The audit is read once, at the first lane of the program: set before main.
const bool kAuditSwitched = setenv("TREVOLIN_AUDIT_LANES", "1", 1) == 0;

using test::ExpectSamePixels;
using test::Failure;
using test::ExpectSameWorld;
using test::TWorldFixture;

enum class TSteering { Hill, Roulette, Random };

// What the field holds before the first step, beyond the setup's zeros.
enum class TStartField {
  Zeros,
  NearTheTop,   // values up to 2^1020 of both signs
  Subnormal,    // values below the smallest normal double
  HugeBlock,    // a 2 x 2 block of 1.5e308 in the middle of the grid
  FarApart,     // 1e308 in the middle of the grid and -1e308 in its corner
};

struct TLongRunCase {
  const char* Name;
  std::int32_t PanelWidth, PanelHeight;
  const char* CellSize;
  const char* Agents;
  TSteering Steering;
  const char* Strength;
  const char* Scaling;
  TStartField Field;
  int Steps;           // at most; a failure ends the run
  int SanitizedSteps;  // at most, in the slower build with the sanitizers
  const char* Failure; // that ends the run, if any; "" for none within Steps
};

void PrintTo(const TLongRunCase& c, std::ostream* out) { *out << c.Name; }

#ifdef TREVOLIN_SANITIZED_TESTS
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

void Build(TWorldFixture& f, const TLongRunCase& c) {
  f.Host.PanelWidth = c.PanelWidth;
  f.Host.PanelHeight = c.PanelHeight;
  f.Host.EditSize = c.CellSize;
  f.Host.EditAnzAg = c.Agents;
  f.Host.EDiffuse = c.Strength;
  f.Host.EDScale = c.Scaling;
  f.Host.Rulette = c.Steering == TSteering::Roulette;
  f.Host.Hill = c.Steering == TSteering::Hill;
  f.World.SetupWorld();
  TRandomGenerator random(41);
  TCellList& cells = f.World.Cells;
  for (TCellRef cell : cells.Flat()) {
    const double unit = random.RandomReal() - 0.5;
    if (c.Field == TStartField::NearTheTop) cell.Value = std::ldexp(unit, 1021 - random.Random(8));
    if (c.Field == TStartField::Subnormal) cell.Value = std::ldexp(unit, -1030 - random.Random(40));
  }
  if (c.Field == TStartField::HugeBlock) {
    for (std::int32_t dy = 0; dy < 2; ++dy) {
      for (std::int32_t dx = 0; dx < 2; ++dx) cells[cells.Cols() / 2 + dx][cells.Rows() / 2 + dy].Value = 1.5e308;
    }
  }
  if (c.Field == TStartField::FarApart) {
    cells[cells.Cols() / 2][cells.Rows() / 2].Value = 1e308;
    cells[0][0].Value = -1e308;
  }
}

constexpr const char* kKernelNames[kLaneKernels] = {"Deposit", "Diffuse", "levels"};

std::vector<TLaneCounts> EveryKernelsCounts() {
  std::vector<TLaneCounts> counts;
  for (std::size_t kernel = 0; kernel < kLaneKernels; ++kernel) {
    counts.push_back(LaneCounts(static_cast<TLaneKernel>(kernel)));
  }
  return counts;
}

class ExactStepTest : public ::testing::TestWithParam<TLongRunCase> {};

TEST_P(ExactStepTest, GivesThePlainEvaluationStepForStep) {
  const TLongRunCase& c = GetParam();
  ASSERT_TRUE(kAuditSwitched && LaneAuditOn());
  constexpr int kPaintEvery = 500;
  TWorldFixture plain;
  TWorldFixture fast;
  Build(plain, c);
  Build(fast, c);
  // The plain world deposits from the tables on the x87 unit: FastDepositTest holds
  // them to the direct evaluation, which costs a root per cell and agent.
  plain.World.Lanes = false;
  const std::vector<TLaneCounts> before = EveryKernelsCounts();
  const int steps = kSanitized ? c.SanitizedSteps : c.Steps;
  std::string failure;
  int step = 1;
  for (; step <= steps && failure.empty(); ++step) {
    const bool painting = step % kPaintEvery == 0;
    fast.World.Painting = painting;
    failure = Failure([&] { plain.World.SimStep(); });
    ASSERT_EQ(Failure([&] { fast.World.SimStep(); }), failure) << "step " << step;
    ASSERT_NO_FATAL_FAILURE(ExpectSameWorld(fast.World, plain.World)) << "step " << step;
    ASSERT_EQ(fast.World.MoveCounts.RandomTurns, plain.World.MoveCounts.RandomTurns);
    ASSERT_EQ(fast.World.MoveCounts.OntoVisited, plain.World.MoveCounts.OntoVisited);
    if (!painting) continue;
    ASSERT_NO_FATAL_FAILURE(ExpectSamePixels(*fast.World.CellLayer, *plain.World.CellLayer));
    ASSERT_NO_FATAL_FAILURE(ExpectSamePixels(*fast.World.AgentLayer, *plain.World.AgentLayer));
  }
  // The shortened runs stop before the failure they are after.
  if (!kSanitized || c.SanitizedSteps == c.Steps) {
    EXPECT_EQ(failure, c.Failure) << "step " << step - 1;
  }
  const std::vector<TLaneCounts> after = EveryKernelsCounts();
  std::cout << c.Name << ": " << step - 1 << " steps\n";
  for (std::size_t kernel = 0; kernel < kLaneKernels; ++kernel) {
    const TLaneCounts& was = before[kernel];
    const TLaneCounts& is = after[kernel];
    EXPECT_EQ(is.Mismatches, was.Mismatches) << kKernelNames[kernel];
    std::cout << "  " << kKernelNames[kernel] << ": " << is.Audited - was.Audited
              << " lanes accepted and audited, " << is.Fallbacks - was.Fallbacks
              << " on the x87 unit\n";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ExactStepTest,
    ::testing::ValuesIn(std::vector<TLongRunCase>{
        // The window's defaults until the field leaves the double range.
        {"DefaultsToTheOverflow", 404, 404, "4", "10", TSteering::Hill, "0.04", "0.1",
         TStartField::Zeros, 20000, 1500, "Floating point overflow"},
        {"OnePixelCellsRoulette", 120, 90, "1", "10", TSteering::Roulette, "0.04", "0.1",
         TStartField::Zeros, 1500, 300, ""},
        {"CellSize3RandomTurns", 150, 120, "3", "40", TSteering::Random, "0.04", "0.1",
         TStartField::Zeros, 1000, 200, ""},
        {"CellSize5HundredAgents", 200, 150, "5", "100", TSteering::Hill, "0.04", "0.1",
         TStartField::Zeros, 1000, 200, ""},
        {"CellSize7OneAgent", 404, 404, "7", "1", TSteering::Roulette, "0.04", "0.1",
         TStartField::Zeros, 1500, 300, ""},
        {"CellSize10NoAgents", 404, 404, "10", "0", TSteering::Hill, "0.04", "0.1",
         TStartField::Zeros, 300, 100, ""},
        {"NegativeStrength", 200, 160, "4", "10", TSteering::Hill, "-0.3", "0.1",
         TStartField::Zeros, 1500, 300, ""},
        {"NegativeScaling", 200, 160, "4", "10", TSteering::Hill, "0.04", "-0.1",
         TStartField::Zeros, 10, 10, "Invalid floating point operation"},
        {"ZeroField", 200, 160, "4", "10", TSteering::Roulette, "0.04", "0",
         TStartField::Zeros, 300, 100, ""},
        {"NearTheDoubleRange", 200, 160, "4", "10", TSteering::Hill, "0.04", "0.1",
         TStartField::NearTheTop, 1000, 1000, "Floating point overflow"},
        {"SubnormalField", 200, 160, "4", "3", TSteering::Hill, "0.04", "1e-320",
         TStartField::Subnormal, 300, 100, ""},
        {"DiffuseOverflowingMidRow", 200, 160, "4", "10", TSteering::Hill, "1", "0.1",
         TStartField::HugeBlock, 10, 10, "Floating point overflow"},
        // Diffuse and Deposit go through; shifting the largest value by the
        // smallest overflows halfway through the levels.
        {"LevelsOverflowingMidGrid", 200, 160, "4", "10", TSteering::Hill, "0.04", "0.1",
         TStartField::FarApart, 10, 10, "Floating point overflow"},
    }),
    [](const ::testing::TestParamInfo<TLongRunCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace trevolin
