/*
 * Sets up two identical worlds from one row of a table of cases and steps them together, one on
 * the SIMD lanes and one on the plain evaluation, comparing them after each step. Both get the
 * same panel, settings and seeded start field, so a difference comes from the evaluation alone. A
 * run ends at the step limit, at a failure both worlds share, or at the first mismatch.
 */
#include "LongRuns.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RandomGenerator.h"

namespace trevolin::test {

namespace {

void Build(TWorldFixture& f, const TLongRunCase& c) {
  f.Host.PanelWidth = c.PanelWidth;
  f.Host.PanelHeight = c.PanelHeight;
  f.Host.EditSize = c.CellSize;
  f.Host.EditAnzAg = c.Agents;
  f.Host.EDiffuse = c.Strength;
  f.Host.EDScale = c.Scaling;
  // TSteering::Random is the case where both flags are false.
  f.Host.Rulette = c.Steering == TSteering::Roulette;
  f.Host.Hill = c.Steering == TSteering::Hill;
  f.World.SetupWorld();
  // The fixed seed gives both worlds the same start field, bit for bit; the field is written after
  // SetupWorld, which zeroes it.
  TRandomGenerator random(41);
  TCellList& cells = f.World.Cells;
  for (TCellRef cell : cells.Flat()) {
    const double unit = random.RandomReal() - 0.5;
    // unit lies within half of zero, so the largest size is 0.5 * 2^1021 = 2^1020; the second draw
    // spreads the cells over eight binades.
    if (c.Field == TStartField::NearTheTop) cell.Value = std::ldexp(unit, 1021 - random.Random(8));
    // Sizes stay at or below 0.5 * 2^-1030 = 2^-1031, under the smallest normal double, 2^-1022.
    if (c.Field == TStartField::Subnormal) cell.Value = std::ldexp(unit, -1030 - random.Random(40));
  }
  if (c.Field == TStartField::HugeBlock) {
    // Two of these already add up to 3e308, past the largest double of about 1.8e308, though each
    // is finite.
    for (std::int32_t dy = 0; dy < 2; ++dy) {
      for (std::int32_t dx = 0; dx < 2; ++dx) cells[cells.Cols() / 2 + dx][cells.Rows() / 2 + dy].Value = 1.5e308;
    }
  }
  if (c.Field == TStartField::FarApart) {
    // Their difference, 2e308, is past the double range.
    cells[cells.Cols() / 2][cells.Rows() / 2].Value = 1e308;
    cells[0][0].Value = -1e308;
  }
}

}  // namespace

const std::vector<TLongRunCase>& LongRunCases() {
  // Built once, on the first call, so references into the table stay valid until the program ends.
  static const std::vector<TLongRunCase> cases = {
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
  };
  return cases;
}

const TLongRunCase& LongRunCase(const std::string& name) {
  for (const TLongRunCase& c : LongRunCases()) {
    if (c.Name == name) return c;
  }
  ADD_FAILURE() << "no long run named " << name;
  return LongRunCases().front();
}

void RunSideBySide(const TLongRunCase& c, int steps, int paintEvery, TSideBySideEnd& end) {
  TWorldFixture plain;
  TWorldFixture fast;
  Build(plain, c);
  Build(fast, c);
  // The plain world deposits from the tables in Extended: FastDepositTest holds
  // them to the direct evaluation, which costs a root per cell and agent.
  plain.World.Lanes = false;
  // The loop's condition reads both fields, so what an earlier run left in end must go first.
  end = {};
  while (end.Steps < steps && end.Failure.empty()) {
    const int step = ++end.Steps;
    // With 60 steps and a paintEvery of 25, steps 25 and 50 paint; paintEvery must not be 0.
    const bool painting = step % paintEvery == 0;
    fast.World.Painting = painting;
    end.Failure = Failure([&] { plain.World.SimStep(); });
    ASSERT_EQ(Failure([&] { fast.World.SimStep(); }), end.Failure) << "step " << step;
    // Compared after a shared failure too, so both worlds must have stopped in the same state.
    ASSERT_NO_FATAL_FAILURE(ExpectSameWorld(fast.World, plain.World)) << "step " << step;
    ASSERT_EQ(fast.World.MoveCounts.RandomTurns, plain.World.MoveCounts.RandomTurns);
    ASSERT_EQ(fast.World.MoveCounts.OntoVisited, plain.World.MoveCounts.OntoVisited);
    // The lane world's layers are out of date on the steps it does not paint.
    if (!painting) continue;
    ASSERT_NO_FATAL_FAILURE(ExpectSamePixels(*fast.World.CellLayer, *plain.World.CellLayer));
    ASSERT_NO_FATAL_FAILURE(ExpectSamePixels(*fast.World.AgentLayer, *plain.World.AgentLayer));
  }
}

}  // namespace trevolin::test
