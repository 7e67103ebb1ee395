// Steps that leave the painting out: the world must come out the same, and the
// picture of the step that paints must be the picture every painted step gives.
#include <gtest/gtest.h>

#include "TestHost.h"

namespace trevolin {
namespace {

using test::ExpectSamePixels;
using test::ExpectSameWorld;
using test::TWorldFixture;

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
  ExpectSamePixels(*unpainted.World.CellLayer, *painted.World.CellLayer);
  ExpectSamePixels(*unpainted.World.AgentLayer, *painted.World.AgentLayer);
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
  ExpectSamePixels(*unpainted.World.CellLayer, *painted.World.CellLayer);
  TRasterLayer agents(painted.Host.PanelWidth, painted.Host.PanelHeight);
  for (const TAgent& agent : painted.World.Agents) agent.Draw(agents);
  ExpectSamePixels(*unpainted.World.AgentLayer, agents);
}

}  // namespace
}  // namespace trevolin
