/*
 * Estimates a mean with its spread and 95 % interval, and words the result for CSV fields. What
 * cannot be computed stays without a value, which Verdict and StatisticText turn into empty text.
 */
#include "Statistics.h"

#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace trevolin {

namespace {

constexpr int kSignificantDigits = 10;

std::optional<double> Finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

double StudentT975(std::int64_t df) {
  if (df < 1) throw std::invalid_argument("Student's t needs at least one degree of freedom");
  const boost::math::students_t_distribution<double> distribution(static_cast<double>(df));
  // The 0.975 quantile leaves 2.5 % in each tail, which makes the interval on both sides of the
  // mean a 95 % one.
  return boost::math::quantile(distribution, 0.975);
}

TMeanEstimate EstimateMean(const std::vector<double>& values) {
  TMeanEstimate estimate;
  estimate.Count = values.size();
  if (values.empty()) return estimate;
  // Scaled by the largest magnitude, so that no sum or square leaves the double
  // range on the way.
  double scale = 0.0;
  for (const double v : values) scale = std::max(scale, std::fabs(v));
  // When all values are zero, dividing by the scale would give NaN.
  if (scale == 0.0) scale = 1.0;
  double sum = 0.0;
  for (const double v : values) sum += v / scale;
  const double n = static_cast<double>(values.size());
  const double mean = sum / n;
  estimate.Mean = Finite(mean * scale);
  // One value has a mean but no spread: n - 1 would be 0, and StudentT975 refuses zero degrees of
  // freedom.
  if (values.size() < 2) return estimate;
  double squares = 0.0;
  for (const double v : values) squares += (v / scale - mean) * (v / scale - mean);
  const double sd = std::sqrt(squares / (n - 1.0));
  const double se = sd / std::sqrt(n);
  // For 1, 2 and 3 the scale is 3, the scaled mean 2/3 and sd 1/3. Scaled back, sd is 1 and se
  // about 0.577; with t about 4.303 the interval runs from about -0.48 to 4.48.
  const double half = StudentT975(static_cast<std::int64_t>(values.size()) - 1) * se;
  estimate.Sd = Finite(sd * scale);
  estimate.Se = Finite(se * scale);
  estimate.Low = Finite((mean - half) * scale);
  estimate.High = Finite((mean + half) * scale);
  return estimate;
}

std::string Verdict(const TMeanEstimate& estimate) {
  if (!estimate.Low || !estimate.High) return "";
  // An interval that only touches zero is not a clear difference.
  if (*estimate.Low > 0.0) return "more";
  if (*estimate.High < 0.0) return "less";
  return "no clear difference";
}

std::string StatisticText(const std::optional<double>& value) {
  if (!value) return "";
  char text[64];
  // Zero without a sign: a mean of differences that cancel is not "-0".
  const double v = *value == 0.0 ? 0.0 : *value;
  const auto result =
      std::to_chars(text, text + sizeof text, v, std::chars_format::general, kSignificantDigits);
  return std::string(text, result.ptr);
}

}  // namespace trevolin
