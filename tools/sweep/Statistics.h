// Statistics over the seeds of a sweep: mean, spread and the 95 % confidence
// interval of a mean (Student's t), the comparison of paired runs, and the text
// that prints a statistic without binary noise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trevolin {

// What a sample of values says about its mean. Sd and Se are the sample's
// standard deviation (over n - 1) and the standard error of the mean, Low and High
// the 95 % confidence interval; none for fewer than two values, and none where a
// result would leave the double range.
struct TMeanEstimate {
  std::size_t Count = 0;
  std::optional<double> Mean;  // none without values
  std::optional<double> Sd;
  std::optional<double> Se;
  std::optional<double> Low;
  std::optional<double> High;
};

TMeanEstimate EstimateMean(const std::vector<double>& values);

// The 0.975 quantile of Student's t distribution with df degrees of freedom
// (df >= 1): the half-width of a 95 % interval in standard errors.
double StudentT975(std::int64_t df);

// Whether a mean's interval lies wholly above 0, wholly below, or holds 0: "more",
// "less", "no clear difference"; empty without an interval.
std::string Verdict(const TMeanEstimate& estimate);

// A statistic with 10 significant digits, whatever the locale; empty for none.
std::string StatisticText(const std::optional<double>& value);

}  // namespace trevolin
