/*
 * Turns the text given for one swept option into the value texts its runs receive. ExpandValues
 * cuts the text at commas and, unless the option takes words, sends items with a colon through
 * RangeTexts; CheckedValue then passes each text through the option's own Apply. Ranges are
 * stepped in whole numbers over a shared power of ten rather than in doubles, so 0:1:0.1 gives
 * eleven values and meets 0.3 and 1 exactly. CheckDistinct runs last, because a repeat may come
 * from two different items. Malformed lists and ranges raise EBadOption with the option's name.
 */
#include "ValueList.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>

#include "CsvRecord.h"
#include "NumberConversion.h"

namespace trevolin {

namespace {

// A decimal number as Digits x 10^Exponent, exactly as written.
struct TDecimal {
  std::int64_t Digits = 0;
  std::int32_t Exponent = 0;
};

// A value up to this can be multiplied by ten and stay within 64 bits.
constexpr std::int64_t kMaxDigits = std::numeric_limits<std::int64_t>::max() / 10;
// Bounds the exponent a text may carry, and with it the loop in Scaled and the zeros DecimalText
// appends.
constexpr std::int32_t kMaxExponent = 400;

// Appends the digits from at onwards to digits, lowering exponent for each one after the point:
// 12.5 ends as 125 with exponent -1. A digit that is refused stays unread at at, so ReadDecimal
// finds text left over and returns none even when the digits before the point were fine.
bool TakeDigits(const std::string& text, std::size_t& at, std::int64_t& digits,
                std::int32_t& exponent, bool fraction) {
  const std::size_t start = at;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (digits > kMaxDigits) return false;
    digits = digits * 10 + (text[at] - '0');
    if (fraction) --exponent;
  }
  return at > start;
}

// Digits with at most one point and an optional exponent, as the program reads
// decimal numbers; none when text is not one or has too many digits.
std::optional<TDecimal> ReadDecimal(const std::string& text) {
  TDecimal number;
  std::size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  bool any = TakeDigits(text, at, number.Digits, number.Exponent, false);
  if (at < text.size() && text[at] == '.') {
    ++at;
    // One side of the point may be empty, as in "5." or ".5", but not both.
    any = TakeDigits(text, at, number.Digits, number.Exponent, true) || any;
  }
  if (!any) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    int exponent = 0;
    const char* end = text.data() + text.size();
    const char* from = text.data() + at + 1;
    // from_chars takes a minus sign but no plus, so the plus is stepped over here.
    if (from < end && *from == '+') ++from;
    const auto [stop, error] = std::from_chars(from, end, exponent);
    if (error != std::errc() || stop != end || std::abs(exponent) > kMaxExponent) {
      return std::nullopt;
    }
    number.Exponent += exponent;
    at = text.size();
  }
  if (at != text.size()) return std::nullopt;
  if (negative) number.Digits = -number.Digits;
  return number;
}

// number brought to exponent, which is at most its own; none when it overflows.
std::optional<std::int64_t> Scaled(TDecimal number, std::int32_t exponent) {
  // A zero stays zero however often it is multiplied, so it fits at any exponent.
  for (; number.Exponent > exponent; --number.Exponent) {
    if (std::abs(number.Digits) > kMaxDigits) return std::nullopt;
    number.Digits *= 10;
  }
  return number.Digits;
}

// The plain decimal text of digits x 10^exponent, without needless zeros.
std::string DecimalText(std::int64_t digits, std::int32_t exponent) {
  std::string text = digits < 0 ? "-" : "";
  const std::size_t sign = text.size();
  // The magnitude is formed in unsigned arithmetic, where negating the lowest 64-bit value is
  // defined too.
  text += std::to_string(digits < 0 ? -static_cast<std::uint64_t>(digits)
                                    : static_cast<std::uint64_t>(digits));
  if (exponent >= 0) {
    if (digits != 0) text.append(static_cast<std::size_t>(exponent), '0');
  } else {
    const std::size_t fraction = static_cast<std::size_t>(-exponent);
    // Pads so that one digit stands before the point: -5 with exponent -2 becomes -005, then
    // -0.05.
    if (text.size() - sign <= fraction) text.insert(sign, fraction - (text.size() - sign) + 1, '0');
    text.insert(text.size() - fraction, 1, '.');
    // The point stops this from eating zeros of the whole part: 1.00 becomes "1." and then 1.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string OptionName(const TRunOption& option) { return option.Option.Name; }

// The texts FROM:TO:STEP stands for, in order.
std::vector<std::string> RangeTexts(const TRunOption& option, const std::string& range) {
  const std::size_t first = range.find(':');
  const std::size_t second = range.find(':', first + 1);
  if (second == std::string::npos || range.find(':', second + 1) != std::string::npos) {
    throw EBadOption(OptionName(option) + ": '" + range + "' is not FROM:TO:STEP");
  }
  TDecimal parts[3];
  const std::string texts[3] = {range.substr(0, first), range.substr(first + 1, second - first - 1),
                                range.substr(second + 1)};
  // No part read by ReadDecimal has a larger exponent, so the minimum is always taken from the
  // parts.
  std::int32_t exponent = kMaxExponent;
  for (int i = 0; i < 3; ++i) {
    const std::optional<TDecimal> part = ReadDecimal(texts[i]);
    if (!part) throw EBadOption(OptionName(option) + ": '" + texts[i] + "' is not a number");
    parts[i] = *part;
    exponent = std::min(exponent, part->Exponent);
  }
  const std::optional<std::int64_t> from = Scaled(parts[0], exponent);
  const std::optional<std::int64_t> to = Scaled(parts[1], exponent);
  const std::optional<std::int64_t> step = Scaled(parts[2], exponent);
  if (!from || !to || !step || std::abs(*to - *from) > kMaxDigits) {
    throw EBadOption(OptionName(option) + ": the range '" + range + "' has too many digits");
  }
  if (*step == 0) {
    throw EBadOption(OptionName(option) + ": the range '" + range + "' has a zero step");
  }
  if ((*to - *from) / *step < 0) {
    throw EBadOption(OptionName(option) + ": the range '" + range + "' steps away from its end");
  }
  // For 0.5:2:0.5 the shared exponent is -1 and the parts are 5, 20 and 5, so the count is 15 / 5
  // + 1 = 4. The division drops a remainder: 0:10:3 ends at 9.
  const std::int64_t count = (*to - *from) / *step + 1;
  if (count > kMaxRuns) {
    throw EBadOption(OptionName(option) + ": the range '" + range + "' has more than 1,000,000 values");
  }
  std::vector<std::string> values;
  // Each value is computed from the start, and the count is already limited, so the list cannot
  // grow without bound.
  for (std::int64_t i = 0; i < count; ++i) values.push_back(DecimalText(*from + i * *step, exponent));
  return values;
}

// The text a run receives for a value text of option.
std::string CheckedValue(const TRunOption& option, const std::string& text) {
  TBatchOptions scratch;
  // Apply works on a throwaway set of options, so checking a value changes no settings in use.
  option.Option.Apply(scratch, text);
  if (option.Kind == TValueKind::Decimal) return ShortestText(StrToDouble(text, '.'));
  return option.Text(scratch);
}

// Raises EBadOption naming the first value that repeats one before it, compared
// as numbers for decimals, so that -0 repeats 0.
void CheckDistinct(const TRunOption& option, const std::vector<std::string>& values) {
  std::set<double> numbers;
  std::set<std::string> texts;
  for (const std::string& value : values) {
    // insert reports false for a value already in the set; 1:3:1,2 is refused at its second 2.
    const bool added = option.Kind == TValueKind::Decimal
                           ? numbers.insert(StrToDouble(value, '.')).second
                           : texts.insert(value).second;
    if (!added) {
      throw EBadOption(OptionName(option) + ": the value " + value + " is given more than once");
    }
  }
}

}  // namespace

std::string ShortestText(double x) {
  const std::string shortest = ExactText(x);
  if (StrToDouble(shortest, '.') == x) return shortest;
  // The program reads some texts a last bit apart from the nearest double.
  char text[64];
  // Adds one significant digit at a time until the text reads back as x. The limit of 40 ends the
  // search even if no text does, and 40 digits with sign, point and exponent fit the buffer.
  for (int precision = 1;; ++precision) {
    const auto result =
        std::to_chars(text, text + sizeof text, x, std::chars_format::general, precision);
    const std::string candidate(text, result.ptr);
    if (StrToDouble(candidate, '.') == x || precision >= 40) return candidate;
  }
}

std::vector<std::string> ExpandValues(const TRunOption& option, const std::string& text) {
  if (text.empty()) throw EBadOption(OptionName(option) + ": no value");
  std::vector<std::string> values;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // Without a further comma the count is huge and substr stops at the end of the text. A comma
    // at the end leaves an empty item, which is refused.
    const std::string item = text.substr(start, comma - start);
    if (item.empty()) throw EBadOption(OptionName(option) + ": an empty value in '" + text + "'");
    if (option.Kind != TValueKind::Word && item.find(':') != std::string::npos) {
      for (const std::string& value : RangeTexts(option, item)) {
        values.push_back(CheckedValue(option, value));
      }
    } else {
      values.push_back(CheckedValue(option, item));
    }
    // Checked after each item, so a long list of ranges stops soon after passing the limit.
    if (values.size() > static_cast<std::size_t>(kMaxRuns)) {
      throw EBadOption(OptionName(option) + ": more than 1,000,000 values");
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  CheckDistinct(option, values);
  return values;
}

}  // namespace trevolin
