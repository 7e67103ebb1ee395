// Whole runs of worlds whose passes share their rows among 1, 2 and 4 threads,
// painting only now and then, against the plain evaluation on one thread that
// paints every step: every value, level, mark, distance, extreme and agent after
// every step, and the pictures where the fast worlds paint.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TestHost.h"

namespace trevolin {
namespace {

using test::ExpectSamePixels;
using test::ExpectSameWorld;
using test::TWorldFixture;

struct TRunCase {
  const char* Name;
  std::int32_t PanelWidth, PanelHeight;
  const char* CellSize;
  const char* Agents;
  bool Roulette;
};

void PrintTo(const TRunCase& c, std::ostream* out) { *out << c.Name; }

class ThreadedRunTest : public ::testing::TestWithParam<TRunCase> {};

TEST_P(ThreadedRunTest, GivesThePlainRunStepForStep) {
  const TRunCase& c = GetParam();
  constexpr std::array<std::int32_t, 3> kThreads = {1, 2, 4};
  constexpr int kSteps = 1500;
  constexpr int kPaintEvery = 250;
  TWorldFixture plain;
  std::array<std::unique_ptr<TWorldFixture>, kThreads.size()> fast;
  for (auto& f : fast) f = std::make_unique<TWorldFixture>();
  std::vector<TWorldFixture*> all = {&plain};
  for (auto& f : fast) all.push_back(f.get());
  for (TWorldFixture* f : all) {
    f->Host.PanelWidth = c.PanelWidth;
    f->Host.PanelHeight = c.PanelHeight;
    f->Host.EditSize = c.CellSize;
    f->Host.EditAnzAg = c.Agents;
    f->Host.Rulette = c.Roulette;
    f->Host.Hill = !c.Roulette;
    f->World.SetupWorld();
  }
  plain.World.Threads = 1;
  plain.World.DepositSettings.Direct = true;
  for (std::size_t i = 0; i < fast.size(); ++i) fast[i]->World.Threads = kThreads[i];
  for (int step = 1; step <= kSteps; ++step) {
    const bool painting = step % kPaintEvery == 0;
    plain.World.SimStep();
    for (std::size_t i = 0; i < fast.size(); ++i) {
      TWorld& world = fast[i]->World;
      world.Painting = painting;
      world.SimStep();
      SCOPED_TRACE(std::to_string(kThreads[i]) + " threads");
      ASSERT_NO_FATAL_FAILURE(ExpectSameWorld(world, plain.World));
      if (!painting) continue;
      ASSERT_NO_FATAL_FAILURE(ExpectSamePixels(*world.CellLayer, *plain.World.CellLayer));
      ASSERT_NO_FATAL_FAILURE(ExpectSamePixels(*world.AgentLayer, *plain.World.AgentLayer));
    }
  }
  // Long enough that the smallest value has passed the start of GlobalMin.
  EXPECT_EQ(plain.World.GlobalMin, kGlobalMinStart);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ThreadedRunTest,
    ::testing::ValuesIn(std::vector<TRunCase>{
        {"OnePixelCellsFewAgentsHill", 48, 36, "1", "3", false},
        {"OnePixelCellsManyAgentsRoulette", 40, 44, "1", "40", true},
        {"OverlappingSquaresRoulette", 90, 75, "3", "10", true},
        {"SquaresWithGapsHill", 95, 60, "5", "7", false},
        {"WideCellsOneAgent", 124, 50, "7", "1", false},
    }),
    [](const ::testing::TestParamInfo<TRunCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace trevolin
