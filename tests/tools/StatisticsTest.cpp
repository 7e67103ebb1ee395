// The statistics of a sweep against values worked out by hand: Student's t
// quantiles from their closed forms, means with their spread and 95 % intervals,
// and the text of a statistic.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Statistics.h"

namespace trevolin {
namespace {

struct TQuantileCase {
  std::int64_t Df;
  double Expected;
};

void PrintTo(const TQuantileCase& c, std::ostream* out) { *out << "df " << c.Df; }

class StudentTest : public ::testing::TestWithParam<TQuantileCase> {};

// df 1: the Cauchy quantile tan(0.475 pi). df 2: (2p - 1) / sqrt(2 p (1 - p)) for
// p = 0.975, 0.95 / sqrt(0.04875). df 4: t = 2u / sqrt(1 - u^2), where u solves
// u^3 - 3u + 1.9 = 0 in (0, 1), u = 2 cos((acos(-0.95) + 4 pi) / 3). Very large df:
// the normal quantile z = 1.959963984540054 and the first term of the expansion,
// z + z (z^2 + 1) / (4 df). Between, the root of the incomplete beta function
// worked to 30 digits.
const std::vector<TQuantileCase> kQuantiles = {
    {1, 12.706204736174696},   {2, 4.302652729749464},   {4, 2.776445105197794},
    {10, 2.2281388519862747},  {30, 2.0422724563012383}, {100, 1.9839715185235523},
    {1000, 1.9623390808264085}, {1001, 1.9623367052808799}, {5000, 1.9604385517065079},
    {100000000, 1.959964008262767},
};

INSTANTIATE_TEST_SUITE_P(Table, StudentTest, ::testing::ValuesIn(kQuantiles));

TEST_P(StudentTest, GivesTheQuantileOfTheDistribution) {
  const TQuantileCase& c = GetParam();
  EXPECT_NEAR(StudentT975(c.Df), c.Expected, 1e-13 * c.Expected);
}

TEST(StudentTest, NeedsADegreeOfFreedom) {
  EXPECT_THROW(StudentT975(0), std::invalid_argument);
}

// Text of each statistic: mean, sd, se, interval low and high.
struct TEstimateCase {
  const char* Name;
  std::vector<double> Values;
  std::vector<std::string> Expected;
};

void PrintTo(const TEstimateCase& c, std::ostream* out) { *out << c.Name; }

class EstimateTest : public ::testing::TestWithParam<TEstimateCase> {};

// Three values: mean 0.5, squares 0.09 + 0.01 + 0.16 = 0.26 over 2, sd sqrt(0.13),
// se sqrt(0.13 / 3), half-width 4.302652729749464 se.
const std::vector<TEstimateCase> kEstimates = {
    {"three", {0.2, 0.4, 0.9}, {"0.5", "0.3605551275", "0.2081665999", "-0.3956685895", "1.39566859"}},
    {"equal", {0.25, 0.25}, {"0.25", "0", "0", "0.25", "0.25"}},
    {"one", {0.7}, {"0.7", "", "", "", ""}},
    {"none", {}, {"", "", "", "", ""}},
    // Near the top of the double range: no sum or square on the way overflows, and
    // an interval end beyond the range is left out.
    {"huge", {1.2e308, 1.4e308}, {"1.3e+308", "1.414213562e+307", "1e+307", "2.937952638e+306", ""}},
    {"cancel", {-0.1, 0.1}, {"0", "0.1414213562", "0.1", "-1.270620474", "1.270620474"}},
};

INSTANTIATE_TEST_SUITE_P(Table, EstimateTest, ::testing::ValuesIn(kEstimates));

TEST_P(EstimateTest, GivesMeanSpreadAndIntervalWithTenDigits) {
  const TEstimateCase& c = GetParam();
  const TMeanEstimate e = EstimateMean(c.Values);
  EXPECT_EQ(e.Count, c.Values.size());
  EXPECT_EQ((std::vector<std::string>{StatisticText(e.Mean), StatisticText(e.Sd),
                                      StatisticText(e.Se), StatisticText(e.Low),
                                      StatisticText(e.High)}),
            c.Expected);
}

struct TVerdictCase {
  std::vector<double> Differences;
  const char* Expected;
};

void PrintTo(const TVerdictCase& c, std::ostream* out) { *out << c.Expected; }

class VerdictTest : public ::testing::TestWithParam<TVerdictCase> {};

const std::vector<TVerdictCase> kVerdicts = {
    {{0.3, 0.4, 0.4}, "more"},                  // interval 0.2232449090..0.5100884243
    {{-0.1, -0.2, -0.15}, "less"},              // interval -0.2742068856..-0.02579311441
    {{0.1, -0.2, 0.05}, "no clear difference"},  // interval -0.4159359422..0.3826026089
    {{0.2, 0.2}, "more"},                       // no spread: the interval is the point 0.2
    {{0.0, 0.0}, "no clear difference"},
    {{0.4}, ""},  // one pair: no interval, no verdict
};

INSTANTIATE_TEST_SUITE_P(Table, VerdictTest, ::testing::ValuesIn(kVerdicts));

TEST_P(VerdictTest, SaysWhetherTheIntervalExcludesZero) {
  EXPECT_EQ(Verdict(EstimateMean(GetParam().Differences)), GetParam().Expected);
}

}  // namespace
}  // namespace trevolin
