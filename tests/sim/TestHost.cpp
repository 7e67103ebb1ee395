/*
 * Answers the world's random draws from prepared queues and compares two worlds or two pictures
 * for the tests. A draw takes the front entry of its queue, so a test must fill the queues in the
 * order the code under test draws. The comparisons use fatal assertions, which leave only the
 * helper itself: a caller that must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
 */
#include "TestHost.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace trevolin::test {

std::int32_t TScriptedRandom::Random(std::int32_t n) {
  // Recorded before the script is looked at, so a draw beyond the script also shows in
  // WholeRanges.
  WholeRanges.push_back(n);
  if (Whole.empty()) {
    // Not fatal, so the caller runs on and needs a number: 0 lies in the range of every positive
    // n.
    ADD_FAILURE() << "unexpected Random(" << n << ")";
    return 0;
  }
  const std::int32_t value = Whole.front();
  Whole.pop_front();
  return value;
}

double TScriptedRandom::RandomReal() {
  if (Real.empty()) {
    ADD_FAILURE() << "unexpected RandomReal()";
    return 0.5;
  }
  const double value = Real.front();
  Real.pop_front();
  return value;
}

void ExpectSameWorld(const TWorld& actual, const TWorld& expected) {
  ASSERT_EQ(actual.StepCount, expected.StepCount);
  ASSERT_EQ(actual.GlobalMax, expected.GlobalMax);
  ASSERT_EQ(actual.GlobalMin, expected.GlobalMin);
  const TCellList& a = actual.Cells;
  const TCellList& b = expected.Cells;
  ASSERT_EQ(a.Count(), b.Count());
  for (std::size_t i = 0; i < b.Count(); ++i) {
    // Bits rather than ==, which would take 0.0 and -0.0 for equal and a NaN for different from
    // itself.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(a.Values()[i]), std::bit_cast<std::uint64_t>(b.Values()[i]))
        << "step " << expected.StepCount << ", cell " << i;
    ASSERT_EQ(a.Levels()[i], b.Levels()[i]) << "step " << expected.StepCount << ", cell " << i;
    ASSERT_EQ(a.Visited()[i], b.Visited()[i]) << "cell " << i;
    ASSERT_EQ(a.VisitCounts()[i], b.VisitCounts()[i]) << "cell " << i;
    ASSERT_EQ(a.LastVisitors()[i], b.LastVisitors()[i]) << "cell " << i;
    ASSERT_EQ(a.LastVisitSteps()[i], b.LastVisitSteps()[i]) << "cell " << i;
    ASSERT_EQ(a.Distances()[i], b.Distances()[i]) << "cell " << i;
    ASSERT_EQ(a.MaxValues().At(i), b.MaxValues().At(i)) << "cell " << i;
    ASSERT_EQ(a.MinValues().At(i), b.MinValues().At(i)) << "cell " << i;
  }
  ASSERT_EQ(actual.Agents.size(), expected.Agents.size());
  for (std::size_t i = 0; i < expected.Agents.size(); ++i) {
    ASSERT_EQ(actual.Agents[i].GridX, expected.Agents[i].GridX);
    ASSERT_EQ(actual.Agents[i].GridY, expected.Agents[i].GridY);
    ASSERT_EQ(actual.Agents[i].Heading, expected.Agents[i].Heading);
  }
}

void ExpectSamePixels(const TCanvas& actual, const TCanvas& expected) {
  // A canvas that is no TRasterLayer throws std::bad_cast here.
  const auto& a = dynamic_cast<const TRasterLayer&>(actual);
  const auto& b = dynamic_cast<const TRasterLayer&>(expected);
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  const std::size_t count = static_cast<std::size_t>(b.Width()) * b.Height();
  for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(a.Bits()[i], b.Bits()[i]) << "pixel " << i;
}

}  // namespace trevolin::test
