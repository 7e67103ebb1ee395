// Long runs of the step on its exact SIMD lanes beside the plain evaluation in
// Extended, compared after every step: every value bit for bit, level, visit
// mark, distance, extreme, agent, move count and failure, and the pictures where
// the fast world paints. The lanes audit themselves all the while (every accepted
// lane computed in Extended as well), and no lane may differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "ExactLanes.h"
#include "LongRuns.h"

namespace trevolin {
namespace {

// The audit is read once, at the first lane of the program: set before main.
const bool kAuditSwitched = setenv("TREVOLIN_AUDIT_LANES", "1", 1) == 0;

using test::LongRunCases;
using test::RunSideBySide;
using test::TLongRunCase;
using test::TSideBySideEnd;

#ifdef TREVOLIN_SANITIZED_TESTS
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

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
  const std::vector<TLaneCounts> before = EveryKernelsCounts();
  TSideBySideEnd end;
  ASSERT_NO_FATAL_FAILURE(RunSideBySide(c, kSanitized ? c.SanitizedSteps : c.Steps, 500, end));
  // The shortened runs stop before the failure they are after.
  if (!kSanitized || c.SanitizedSteps == c.Steps) {
    EXPECT_EQ(end.Failure, c.Failure) << "step " << end.Steps;
  }
  const std::vector<TLaneCounts> after = EveryKernelsCounts();
  std::cout << c.Name << ": " << end.Steps << " steps\n";
  for (std::size_t kernel = 0; kernel < kLaneKernels; ++kernel) {
    const TLaneCounts& was = before[kernel];
    const TLaneCounts& is = after[kernel];
    EXPECT_EQ(is.Mismatches, was.Mismatches) << kKernelNames[kernel];
    std::cout << "  " << kKernelNames[kernel] << ": " << is.Audited - was.Audited
              << " lanes accepted and audited, " << is.Fallbacks - was.Fallbacks
              << " in Extended\n";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ExactStepTest, ::testing::ValuesIn(LongRunCases()),
    [](const ::testing::TestParamInfo<TLongRunCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace trevolin
