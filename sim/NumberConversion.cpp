/*
 * Turns typed text into numbers by walking it with a position. Each skipping helper takes an index
 * and returns the next one, unchanged where nothing matches, so callers notice missing digits by
 * comparing positions. Decimal text is checked and rewritten with a dot before the converter sees
 * it, and the result is then checked against the extended range. Whole numbers are accumulated
 * digit by digit here.
 */
#include "NumberConversion.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Errors.h"
#if TREVOLIN_SOFT_EXTENDED
#include "ExtendedDecimal.h"
#endif

namespace trevolin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(const std::string& text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

std::size_t SkipDigits(const std::string& text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// Takes one sign at most, so a second one is left where a digit must stand and the text is
// refused.
std::size_t SkipSign(const std::string& text, std::size_t at) {
  return (at < text.size() && (text[at] == '+' || text[at] == '-')) ? at + 1 : at;
}

// The number in text rewritten with a dot as separator, or empty when the
// text does not follow the decimal grammar.
std::string CanonicalDecimal(const std::string& text, char separator) {
  const std::size_t begin = SkipBlanks(text, 0);
  std::size_t at = SkipSign(text, begin);
  const std::size_t intEnd = SkipDigits(text, at);
  // Digits on both sides of the separator count together: "5," and ",5" pass with a comma
  // separator, a lone "," does not.
  std::size_t digits = intEnd - at;
  std::string canonical = text.substr(begin, intEnd - begin);
  at = intEnd;
  if (at < text.size() && text[at] == separator) {
    const std::size_t fracEnd = SkipDigits(text, at + 1);
    digits += fracEnd - (at + 1);
    canonical += '.';
    canonical += text.substr(at + 1, fracEnd - (at + 1));
    at = fracEnd;
  }
  if (digits == 0) return {};
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    const std::size_t expDigits = SkipSign(text, at + 1);
    const std::size_t expEnd = SkipDigits(text, expDigits);
    // An exponent mark without digits, as in "1e+", refuses the whole text instead of ending the
    // number before it.
    if (expEnd == expDigits) return {};
    canonical += text.substr(at, expEnd - at);
    at = expEnd;
  }
  if (SkipBlanks(text, at) != text.size()) return {};
  return canonical;
}

#if TREVOLIN_SOFT_EXTENDED
Extended NearestExtended(const std::string& canonical) {
  return ExtendedFromBits(ExtendedFromDecimal(canonical));
}
#else
// strtold in the C locale, whatever the process locale is.
Extended NearestExtended(const std::string& canonical) {
  // Created at the first call and kept, since a process locale with a decimal comma would make
  // plain strtold stop at the dot.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return strtold_l(canonical.c_str(), nullptr, cLocale);
}
#endif

Extended ParseCanonical(const std::string& canonical) {
  const Extended value = NearestExtended(canonical);
  // Negating the comparison refuses a NaN as well as an infinity.
  if (!(Abs(value) <= kLargestExtended)) throw EOverflow();
  return value;
}

}  // namespace

std::int32_t StrToInt(const std::string& text) {
  std::size_t at = SkipBlanks(text, 0);
  const bool negative = at < text.size() && text[at] == '-';
  at = SkipSign(text, at);
  const std::size_t digitsBegin = at;
  const std::size_t end = SkipDigits(text, at);
  // Unlike decimals, whole numbers allow no blanks after the digits.
  if (end == digitsBegin || end != text.size()) throw EConvertError::NotInteger(text);
  // Accumulate as a negative number so that the lowest value fits.
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  // The limit is -2147483648 after a minus and -2147483647 otherwise, so 2147483648 is refused
  // without the sign.
  const std::int64_t limit = negative ? kLowest : -std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (std::size_t i = digitsBegin; i < end; ++i) {
    value = value * 10 - (text[i] - '0');
    // Checking after every digit keeps value near the 32-bit range, so even a very long text
    // cannot overflow the 64-bit sum.
    if (value < limit) throw EConvertError::NotInteger(text);
  }
  return static_cast<std::int32_t>(negative ? value : -value);
}

Extended StrToFloat(const std::string& text, char decimalSeparator) {
  const std::string canonical = CanonicalDecimal(text, decimalSeparator);
  if (canonical.empty()) throw EConvertError::NotFloat(text);
  return ParseCanonical(canonical);
}

double StrToDouble(const std::string& text, char decimalSeparator) {
  return StoreDouble(StrToFloat(text, decimalSeparator));
}

std::string IntToStr(std::int32_t value) { return std::to_string(value); }

}  // namespace trevolin
