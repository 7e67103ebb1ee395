// Doubles' shortest texts in the browser's build, whose C++ library has no
// to_chars for them. JavaScript's toExponential() gives the same digits: the
// fewest that read back as x, of those the nearest to x, ties to the even one.
// Only the layout is to_chars's: an exponent of at least two digits, and fixed
// notation where it is no longer.
#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "CsvRecord.h"

EM_JS(int, ShortestExponential, (double x, char* text, int size), {
  const written = Math.abs(x).toExponential();
  stringToUTF8(written, text, size);
  return lengthBytesUTF8(written);
});

namespace trevolin {

namespace {

// The digits of |x| and the decimal exponent of the first one.
struct TDigits {
  std::string Digits;
  int Exponent = 0;
};

TDigits DigitsOf(double x) {
  char text[40];
  const int length = ShortestExponential(x, text, sizeof text);
  const std::string written(text, static_cast<std::size_t>(length));
  const std::size_t e = written.find('e');
  TDigits d;
  for (std::size_t i = 0; i < e; ++i) {
    if (written[i] != '.') d.Digits += written[i];
  }
  d.Exponent = std::atoi(written.c_str() + e + 1);
  return d;
}

std::string ScientificText(const TDigits& d) {
  std::string text(1, d.Digits[0]);
  if (d.Digits.size() > 1) text += '.' + d.Digits.substr(1);
  const int magnitude = std::abs(d.Exponent);
  return text + (d.Exponent < 0 ? "e-" : "e+") + (magnitude < 10 ? "0" : "") +
         std::to_string(magnitude);
}

std::string FixedText(const TDigits& d) {
  const auto count = static_cast<int>(d.Digits.size());
  if (d.Exponent < 0) return "0." + std::string(static_cast<std::size_t>(-d.Exponent - 1), '0') + d.Digits;
  if (d.Exponent >= count - 1) {
    return d.Digits + std::string(static_cast<std::size_t>(d.Exponent - (count - 1)), '0');
  }
  const auto point = static_cast<std::size_t>(d.Exponent + 1);
  return d.Digits.substr(0, point) + '.' + d.Digits.substr(point);
}

}  // namespace

std::string ShortestDoubleText(double x, bool scientific) {
  const std::string sign = std::signbit(x) ? "-" : "";
  if (std::isnan(x)) return sign + "nan";
  if (std::isinf(x)) return sign + "inf";
  if (x == 0) return sign + (scientific ? "0e+00" : "0");
  const TDigits d = DigitsOf(x);
  const std::string scientificText = ScientificText(d);
  if (scientific) return sign + scientificText;
  const std::string fixedText = FixedText(d);
  return sign + (scientificText.size() < fixedText.size() ? scientificText : fixedText);
}

}  // namespace trevolin
