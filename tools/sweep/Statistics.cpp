#include "Statistics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace trevolin {

namespace {

constexpr int kSignificantDigits = 10;
// The degrees of freedom up to which the quantile is found from the distribution
// itself; beyond, the expansion around the normal quantile is exact to 1e-15.
constexpr std::int64_t kExactUpTo = 1000;
constexpr double kNormal975 = 1.959963984540054;

std::optional<double> Finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// The continued fraction of the regularized incomplete beta function, by the
// modified Lentz method.
double BetaFraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  constexpr double kEpsilon = 1e-15;
  double c = 1.0;
  double d = 1.0 - (a + b) * x / (a + 1.0);
  d = 1.0 / (std::fabs(d) < kTiny ? kTiny : d);
  double fraction = d;
  for (int m = 1; m <= 1000; ++m) {
    for (int half = 0; half < 2; ++half) {
      const double numerator =
          half == 0 ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                    : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
      d = 1.0 + numerator * d;
      d = 1.0 / (std::fabs(d) < kTiny ? kTiny : d);
      c = 1.0 + numerator / c;
      if (std::fabs(c) < kTiny) c = kTiny;
      fraction *= c * d;
      if (half == 1 && std::fabs(c * d - 1.0) < kEpsilon) return fraction;
    }
  }
  return fraction;
}

// I_x(a, b) for 0 <= x <= 1.
double RegularizedBeta(double a, double b, double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log1p(-x));
  if (x < (a + 1.0) / (a + b + 2.0)) return front * BetaFraction(a, b, x) / a;
  return 1.0 - front * BetaFraction(b, a, 1.0 - x) / b;
}

// P(T > t) for t >= 0 under Student's t with df degrees of freedom.
double UpperTail(double t, double df) {
  return 0.5 * RegularizedBeta(df / 2.0, 0.5, df / (df + t * t));
}

// The quantile where the upper tail is 0.025, by bisection: the tail falls with t.
double ExactQuantile(double df) {
  double low = 0.0;
  double high = 64.0;  // the quantile of df 1, the largest, is 12.7
  for (int i = 0; i < 200 && high - low > 1e-15 * high; ++i) {
    const double middle = (low + high) / 2.0;
    (UpperTail(middle, df) > 0.025 ? low : high) = middle;
  }
  return (low + high) / 2.0;
}

// The Cornish-Fisher expansion of the quantile in powers of 1/df.
double ExpandedQuantile(double df) {
  const double z = kNormal975;
  const double z2 = z * z;
  const std::array<double, 4> terms = {
      z * (z2 + 1.0) / 4.0,
      z * ((5.0 * z2 + 16.0) * z2 + 3.0) / 96.0,
      z * (((3.0 * z2 + 19.0) * z2 + 17.0) * z2 - 15.0) / 384.0,
      z * ((((79.0 * z2 + 776.0) * z2 + 1482.0) * z2 - 1920.0) * z2 - 945.0) / 92160.0};
  double t = z;
  double power = 1.0;
  for (const double term : terms) {
    power /= df;
    t += term * power;
  }
  return t;
}

}  // namespace

double StudentT975(std::int64_t df) {
  if (df < 1) throw std::invalid_argument("Student's t needs at least one degree of freedom");
  if (df > kExactUpTo) return ExpandedQuantile(static_cast<double>(df));
  // Each quantile is worked out when first asked for (0 until then), as a sweep
  // asks for a few: all of them took a tenth of a second. Two threads that ask
  // at once both work it out and store the same number.
  static std::array<std::atomic<double>, kExactUpTo + 1> exact{};
  std::atomic<double>& entry = exact[static_cast<std::size_t>(df)];
  double quantile = entry.load(std::memory_order_relaxed);
  if (quantile == 0.0) {
    quantile = ExactQuantile(static_cast<double>(df));
    entry.store(quantile, std::memory_order_relaxed);
  }
  return quantile;
}

TMeanEstimate EstimateMean(const std::vector<double>& values) {
  TMeanEstimate estimate;
  estimate.Count = values.size();
  if (values.empty()) return estimate;
  // Scaled by the largest magnitude, so that no sum or square leaves the double
  // range on the way.
  double scale = 0.0;
  for (const double v : values) scale = std::max(scale, std::fabs(v));
  if (scale == 0.0) scale = 1.0;
  double sum = 0.0;
  for (const double v : values) sum += v / scale;
  const double n = static_cast<double>(values.size());
  const double mean = sum / n;
  estimate.Mean = Finite(mean * scale);
  if (values.size() < 2) return estimate;
  double squares = 0.0;
  for (const double v : values) squares += (v / scale - mean) * (v / scale - mean);
  const double sd = std::sqrt(squares / (n - 1.0));
  const double se = sd / std::sqrt(n);
  const double half = StudentT975(static_cast<std::int64_t>(values.size()) - 1) * se;
  estimate.Sd = Finite(sd * scale);
  estimate.Se = Finite(se * scale);
  estimate.Low = Finite((mean - half) * scale);
  estimate.High = Finite((mean + half) * scale);
  return estimate;
}

std::string Verdict(const TMeanEstimate& estimate) {
  if (!estimate.Low || !estimate.High) return "";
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
