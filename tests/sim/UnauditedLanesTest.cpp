// The step on its SIMD lanes as users run it, the audit off: the two-vector
// loops, the stores of rows proved whole and the lanes settled in Extended
// without a second look, beside the plain evaluation. Short runs of the long
// runs' worlds, compared after every step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "ExactLanes.h"
#include "LongRuns.h"

namespace trevolin {
namespace {

// The audit is read once, at the first lane of the program: cleared before main,
// whatever the environment says.
const bool kAuditCleared = unsetenv("TREVOLIN_AUDIT_LANES") == 0;

using test::LongRunCase;
using test::TLongRunCase;
using test::TSideBySideEnd;

struct TShortRun {
  const char* Name;  // of the long run
  int Steps;         // at most: the long run's own where it is after a failure
};

void PrintTo(const TShortRun& run, std::ostream* out) { *out << run.Name; }

class UnauditedLanesTest : public ::testing::TestWithParam<TShortRun> {};

TEST_P(UnauditedLanesTest, GiveThePlainEvaluationStepForStep) {
  ASSERT_TRUE(kAuditCleared && !LaneAuditOn());
  const TLongRunCase& c = LongRunCase(GetParam().Name);
  const int steps = GetParam().Steps;
  TSideBySideEnd end;
  ASSERT_NO_FATAL_FAILURE(test::RunSideBySide(c, steps, 25, end));
  // A run shorter than its long one stops before the failure that one is after.
  EXPECT_EQ(end.Failure, steps == c.Steps ? c.Failure : "") << "step " << end.Steps;
}

// Every cell size from 1 to 10, the three ways of steering, fields at both ends of
// the doubles, and the failures of Diffuse, Deposit and the levels.
INSTANTIATE_TEST_SUITE_P(
    Runs, UnauditedLanesTest,
    ::testing::ValuesIn(std::vector<TShortRun>{
        {"OnePixelCellsRoulette", 150},
        {"CellSize3RandomTurns", 100},
        {"NegativeStrength", 100},
        {"CellSize5HundredAgents", 60},
        {"CellSize7OneAgent", 100},
        {"CellSize10NoAgents", 50},
        {"SubnormalField", 60},
        {"NearTheDoubleRange", 1000},
        {"NegativeScaling", 10},
        {"DiffuseOverflowingMidRow", 10},
        {"LevelsOverflowingMidGrid", 10},
    }),
    [](const ::testing::TestParamInfo<TShortRun>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace trevolin
