// Steps that leave the painting out: the world must come out the same, and the
// picture of the step that paints must be the picture every painted step gives.
#include <gtest/gtest.h>

#include "TestHost.h"

namespace trevolin {
namespace {

using test::TWorldFixture;

const TRasterLayer& Raster(const std::unique_ptr<TCanvas>& layer) {
  return dynamic_cast<const TRasterLayer&>(*layer);
}

void ExpectSamePixels(const TRasterLayer& actual, const TRasterLayer& expected) {
  ASSERT_EQ(actual.Width(), expected.Width());
  ASSERT_EQ(actual.Height(), expected.Height());
  const std::size_t count = static_cast<std::size_t>(actual.Width()) * actual.Height();
  for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(actual.Bits()[i], expected.Bits()[i]) << i;
}

void ExpectSameWorld(const TWorld& actual, const TWorld& expected) {
  ASSERT_EQ(actual.StepCount, expected.StepCount);
  ASSERT_EQ(actual.GlobalMax, expected.GlobalMax);
  ASSERT_EQ(actual.GlobalMin, expected.GlobalMin);
  const auto& cells = actual.Cells.Flat();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const TCell& cell = expected.Cells.Flat()[i];
    ASSERT_EQ(cells[i].Value, cell.Value) << i;
    ASSERT_EQ(cells[i].Level, cell.Level) << i;
    ASSERT_EQ(cells[i].Visited, cell.Visited) << i;
  }
  for (std::size_t i = 0; i < expected.Agents.size(); ++i) {
    ASSERT_EQ(actual.Agents[i].GridX, expected.Agents[i].GridX);
    ASSERT_EQ(actual.Agents[i].GridY, expected.Agents[i].GridY);
    ASSERT_EQ(actual.Agents[i].Heading, expected.Agents[i].Heading);
  }
}

struct TPaintingCase {
  const char* CellSize;
  const char* Agents;
};

class PaintingTest : public ::testing::TestWithParam<TPaintingCase> {};

TEST_P(PaintingTest, OnlyTheLastStepPaintedGivesTheWorldAndPictureOfEveryStepPainted) {
  TWorldFixture painted;
  TWorldFixture unpainted;
  for (TWorldFixture* f : {&painted, &unpainted}) {
    f->Host.EditSize = GetParam().CellSize;
    f->Host.EditAnzAg = GetParam().Agents;
    f->World.SetupWorld();
  }
  constexpr int kSteps = 60;
  for (int step = 1; step <= kSteps; ++step) {
    unpainted.World.Painting = step == kSteps;
    painted.World.SimStep();
    unpainted.World.SimStep();
    ASSERT_NO_FATAL_FAILURE(ExpectSameWorld(unpainted.World, painted.World));
  }
  ExpectSamePixels(Raster(unpainted.World.CellLayer), Raster(painted.World.CellLayer));
  ExpectSamePixels(Raster(unpainted.World.AgentLayer), Raster(painted.World.AgentLayer));
}

INSTANTIATE_TEST_SUITE_P(Table, PaintingTest,
                         ::testing::ValuesIn(std::vector<TPaintingCase>{
                             {"1", "5"}, {"3", "10"}, {"4", "10"}, {"9", "30"}}));

TEST(PaintWorldTest, PaintsTheCellsAsTheyStandAndTheAgentsWhereTheyStand) {
  TWorldFixture painted;
  TWorldFixture unpainted;
  unpainted.World.Painting = false;
  for (TWorldFixture* f : {&painted, &unpainted}) {
    f->World.SetupWorld();
    for (int step = 0; step < 30; ++step) f->World.SimStep();
  }
  unpainted.World.PaintWorld();
  // The cells as the last painted step left them; the agents after their move,
  // where the last painted step drew them before it.
  ExpectSamePixels(Raster(unpainted.World.CellLayer), Raster(painted.World.CellLayer));
  TRasterLayer agents(painted.Host.PanelWidth, painted.Host.PanelHeight);
  for (const TAgent& agent : painted.World.Agents) agent.Draw(agents);
  ExpectSamePixels(Raster(unpainted.World.AgentLayer), agents);
}

}  // namespace
}  // namespace trevolin
