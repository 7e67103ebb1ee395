// A reference for the number conversions, written independently of them: the
// grammar as POSIX regular expressions and the value by the standard stream.
#pragma once

#include <regex.h>

#include <cfloat>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <locale>
#include <optional>
#include <sstream>
#include <string>

#include "Arithmetic.h"
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#include "X87Extended.h"
#endif

namespace trevolin::test {

// A compiled POSIX extended regular expression.
class TPattern {
 public:
  explicit TPattern(const char* expression) { regcomp(&Compiled, expression, REG_EXTENDED | REG_NOSUB); }
  ~TPattern() { regfree(&Compiled); }
  TPattern(const TPattern&) = delete;
  TPattern& operator=(const TPattern&) = delete;
  // The whole text matches; no number text holds a NUL character.
  bool Matches(const std::string& text) const {
    return text.find('\0') == std::string::npos && regexec(&Compiled, text.c_str(), 0, nullptr, 0) == 0;
  }

 private:
  regex_t Compiled;
};

inline std::string TrimBlanks(const std::string& text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The value of a whole-number text, or nothing when it must be refused.
inline std::optional<std::int32_t> ReferenceWholeNumber(const std::string& text) {
  static const TPattern grammar("^ *[+-]?[0-9]+$");
  if (!grammar.Matches(text)) return std::nullopt;
  std::string digits = TrimBlanks(text);
  if (digits[0] == '+') digits.erase(0, 1);
  std::int32_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

// Whether a decimal text follows the grammar for the given separator.
inline bool IsDecimalText(const std::string& text, char separator) {
  static const TPattern withDot(R"(^ *[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)? *$)");
  static const TPattern withComma("^ *[+-]?([0-9]+(,[0-9]*)?|,[0-9]+)([eE][+-]?[0-9]+)? *$");
  return (separator == '.' ? withDot : withComma).Matches(text);
}

// The value of a decimal text that follows the grammar.
inline long double ReferenceDecimal(const std::string& text, char separator) {
  std::string canonical = TrimBlanks(text);
  std::replace(canonical.begin(), canonical.end(), separator, '.');
  std::istringstream stream(canonical);
  stream.imbue(std::locale::classic());
  long double value = 0;
  stream >> value;
  return value;
}

// Whether value is the reference's value for text, bit for bit. The reference
// reads through the host's long double, which is the Extended format only where
// it is the x87 type; elsewhere only the grammar is compared, and the conversion,
// the same integer code on every processor, is held to the x87 unit on x86.
inline bool IsReferenceDecimal(Extended value, const std::string& text, char separator) {
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
  return BitsOf(value) == BitsOf(ReferenceDecimal(text, separator));
#else
  (void)value, (void)text, (void)separator;
  return true;
#endif
}

}  // namespace trevolin::test
