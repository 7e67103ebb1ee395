// The tables of sines, cosines and arctangents: they hold the radians of every
// heading the agents turn to or are drawn at, nothing else, and where long double
// is the x87 type, each entry is what the x87 unit computes.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "TrigTables.h"
#include "agenten.h"
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#include "X87Extended.h"
#endif

namespace trevolin {
namespace {

TEST(TrigTablesTest, HoldTheRadiansOfEveryHeadingAndNoOthers) {
  const std::vector<double> radians = EveryHeadingsRadians();
  std::vector<double> held;
  for (const THeadingTrig& entry : HeadingTrigTable()) {
    held.push_back(std::bit_cast<double>(entry.RadiansBits));
  }
  EXPECT_EQ(held, radians);
  for (const double r : radians) EXPECT_NO_THROW(CosSinOfHeadingRadians(r)) << r;
  EXPECT_THROW(CosSinOfHeadingRadians(std::nextafter(TurnRadians(90), 0.0)), std::logic_error);
  EXPECT_THROW(CosSinOfHeadingRadians(TurnRadians(kTurnHeadingMost + 1)), std::logic_error);
  EXPECT_THROW(Atan2OfStep(2, 0), std::logic_error);
}

// The program's pi lies above the true one, so that 30 degrees has a sine just
// above 1/2, which rounds to 1, and 60 degrees a cosine just below it.
TEST(TrigTablesTest, TurnTheHeadingsOfTheCompassToTheirSteps) {
  const struct {
    std::int32_t Heading;
    TDirection Step;
  } compass[] = {{0, {1, 0}},    {45, {1, 1}},   {90, {0, 1}}, {180, {-1, 0}}, {270, {0, -1}},
                 {-90, {0, -1}}, {540, {-1, 0}}, {30, {1, 1}}, {60, {0, 1}}};
  for (const auto& c : compass) {
    const TDirection step = HeadingStep(TurnRadians(c.Heading));
    EXPECT_EQ(step.DX, c.Step.DX) << c.Heading;
    EXPECT_EQ(step.DY, c.Step.DY) << c.Heading;
  }
  EXPECT_EQ(Round(Atan2OfStep(1, -1) * kRadToDeg), 135);
  EXPECT_EQ(Round(Atan2OfStep(-1, 0) * kRadToDeg), -90);
  EXPECT_EQ(Round(Atan2OfStep(0, -1) * kRadToDeg), 180);
}

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
// The entries are the x87 unit's own results, each bit of them.
TEST(TrigTablesTest, EveryEntryIsTheX87UnitsResult) {
  for (const THeadingTrig& entry : HeadingTrigTable()) {
    const long double angle = std::bit_cast<double>(entry.RadiansBits);
    EXPECT_EQ(entry.Cos, BitsOf(std::cos(angle))) << static_cast<double>(angle);
    EXPECT_EQ(entry.Sin, BitsOf(std::sin(angle))) << static_cast<double>(angle);
  }
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const long double expected =
          std::atan2(static_cast<long double>(dy), static_cast<long double>(dx));
      EXPECT_EQ(BitsOf(Atan2OfStep(dy, dx)), BitsOf(expected)) << dy << ", " << dx;
    }
  }
}
#endif

}  // namespace
}  // namespace trevolin
