#include "ExtendedDecimal.h"

#include <algorithm>
#include <array>
#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>
#include <optional>

#include "SoftExtended.h"

namespace trevolin {

namespace {

using TBigInteger = boost::multiprecision::cpp_int;

// ---- Shared pieces ----

TBigInteger BigFrom(TUint128 v) {
  TBigInteger big = static_cast<std::uint64_t>(v >> 64);
  big <<= 64;
  big += static_cast<std::uint64_t>(v);
  return big;
}

// big, known to be below 2^128.
TUint128 Uint128From(const TBigInteger& big) {
  const auto low = static_cast<std::uint64_t>(big & UINT64_MAX);
  const auto high = static_cast<std::uint64_t>(big >> 64);
  return (TUint128{high} << 64) | low;
}

TBigInteger BigPowerOfTen(std::int64_t e) {
  return boost::multiprecision::pow(TBigInteger(10), static_cast<unsigned>(e));
}

std::string DecimalDigits(TUint128 v) {
  std::string digits;
  do {
    digits += static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// ---- Reading ----

// A decimal text taken apart. The written exponent saturates far beyond
// anything the format reaches, so that no count of exponent digits overflows.
struct TDecimalParts {
  bool Negative = false;
  std::string_view Whole;
  std::string_view Fraction;
  std::int64_t Exponent = 0;
};

inline constexpr std::int64_t kExponentSaturation = 1'000'000'000'000'000;  // 10^15

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t DigitRunEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

bool TakeSign(std::string_view text, std::size_t& at) {
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) return text[at++] == '-';
  return false;
}

std::int64_t SaturatedExponent(std::string_view digits, bool negative) {
  std::int64_t magnitude = 0;
  for (const char c : digits) magnitude = std::min(magnitude * 10 + (c - '0'), kExponentSaturation);
  return negative ? -magnitude : magnitude;
}

std::optional<TDecimalParts> SplitDecimal(std::string_view text) {
  TDecimalParts parts;
  std::size_t at = 0;
  parts.Negative = TakeSign(text, at);
  const std::size_t wholeEnd = DigitRunEnd(text, at);
  parts.Whole = text.substr(at, wholeEnd - at);
  at = wholeEnd;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fractionEnd = DigitRunEnd(text, at + 1);
    parts.Fraction = text.substr(at + 1, fractionEnd - at - 1);
    at = fractionEnd;
  }
  if (parts.Whole.empty() && parts.Fraction.empty()) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const bool negative = TakeSign(text, at);
    const std::size_t exponentEnd = DigitRunEnd(text, at);
    if (exponentEnd == at) return std::nullopt;
    parts.Exponent = SaturatedExponent(text.substr(at, exponentEnd - at), negative);
    at = exponentEnd;
  }
  if (at != text.size()) return std::nullopt;
  return parts;
}

// The digits before and after the point as one run.
char DigitAt(const TDecimalParts& parts, std::size_t i) {
  return i < parts.Whole.size() ? parts.Whole[i] : parts.Fraction[i - parts.Whole.size()];
}

// The run of digits from the first nonzero digit to the last one: the value is
// their whole number times 10^(Magnitude - their count), and lies in
// [10^(Magnitude - 1), 10^Magnitude).
struct TSignificantDigits {
  std::size_t First;
  std::size_t Last;
  std::int64_t Magnitude;
  std::size_t Count() const { return Last - First + 1; }
  std::int64_t Exponent() const { return Magnitude - static_cast<std::int64_t>(Count()); }
};

std::optional<TSignificantDigits> SignificantDigitsOf(const TDecimalParts& parts) {
  const std::size_t total = parts.Whole.size() + parts.Fraction.size();
  std::size_t first = 0;
  while (first < total && DigitAt(parts, first) == '0') ++first;
  if (first == total) return std::nullopt;
  std::size_t last = total - 1;
  while (DigitAt(parts, last) == '0') --last;
  const std::int64_t magnitude =
      parts.Exponent + static_cast<std::int64_t>(parts.Whole.size()) - static_cast<std::int64_t>(first);
  return TSignificantDigits{first, last, magnitude};
}

// The greatest finite number is about 1.19e4932 and half the least subnormal one
// about 1.82e-4951, so a magnitude outside these bounds decides the result
// without any arithmetic.
inline constexpr std::int64_t kLargestFiniteMagnitude = 4933;
inline constexpr std::int64_t kSmallestNonzeroMagnitude = -4950;

// Nineteen digits always fit in 64 bits, and 10^27 = 5^27 * 2^27 has a 5^27
// below 2^64: both factors of such a text are extended numbers exactly, and the
// one multiplication or division rounds once.
inline constexpr std::size_t kShortDigits = 19;
inline constexpr std::int64_t kShortExponent = 27;

constexpr std::array<TExtendedBits, kShortExponent + 1> ExactPowersOfTen() {
  std::array<TExtendedBits, kShortExponent + 1> powers{};
  std::uint64_t five = 1;
  for (std::int32_t e = 0; e <= kShortExponent; ++e) {
    const TExtendedBits power = soft::FromWhole(false, five);
    powers[static_cast<std::size_t>(e)] = PackExtended(false, ExponentOf(power) + e, power.Significand);
    five *= 5;
  }
  return powers;
}

inline constexpr std::array<TExtendedBits, kShortExponent + 1> kExactPowersOfTen = ExactPowersOfTen();

std::uint64_t ShortDigitValue(const TDecimalParts& parts, const TSignificantDigits& digits) {
  std::uint64_t value = 0;
  for (std::size_t i = digits.First; i <= digits.Last; ++i) value = value * 10 + (DigitAt(parts, i) - '0');
  return value;
}

TExtendedBits ShortDecimal(const TDecimalParts& parts, const TSignificantDigits& digits) {
  const TExtendedBits whole = soft::FromWhole(parts.Negative, ShortDigitValue(parts, digits));
  const std::int64_t exponent = digits.Exponent();
  if (exponent >= 0) return soft::Multiply(whole, kExactPowersOfTen[static_cast<std::size_t>(exponent)]);
  return soft::Divide(whole, kExactPowersOfTen[static_cast<std::size_t>(-exponent)]);
}

TBigInteger BigDigitValue(const TDecimalParts& parts, std::size_t first, std::size_t last) {
  constexpr std::uint64_t kChunkScale = 10'000'000'000'000'000'000u;  // 10^19
  TBigInteger value = 0;
  std::uint64_t chunk = 0;
  std::uint64_t chunkScale = 1;
  for (std::size_t i = first; i <= last; ++i) {
    chunk = chunk * 10 + static_cast<std::uint64_t>(DigitAt(parts, i) - '0');
    chunkScale *= 10;
    if (chunkScale == kChunkScale) {
      value = value * kChunkScale + chunk;
      chunk = 0;
      chunkScale = 1;
    }
  }
  return value * chunkScale + chunk;
}

// No midpoint between two extended numbers, nor the overflow threshold, has
// more than 11516 significant digits (the longest, odd multiples of 2^-16446,
// are below 2^66 * 5^16446). Digits past this many only tell whether something
// nonzero follows, and a 1 in their place says the same to every rounding.
inline constexpr std::size_t kDecidingDigits = 11600;

// The nonzero number (whole + a fraction) * 2^scale, where inexact says whether
// the fraction is nonzero, rounded once.
TExtendedBits RoundBinary(bool negative, const TBigInteger& whole, bool inexact, std::int32_t scale) {
  const auto bits = static_cast<std::int32_t>(boost::multiprecision::msb(whole)) + 1;
  TUint128 wide = 0;
  if (bits > 128) {
    const auto dropped = static_cast<unsigned>(bits - 128);
    wide = Uint128From(whole >> dropped);
    inexact = inexact || boost::multiprecision::lsb(whole) < dropped;
    scale += bits - 128;
  } else {
    wide = Uint128From(whole) << (128 - bits);
    scale -= 128 - bits;
  }
  // The lowest bit lies far below the rounding place: it only has to say that
  // the value is not a tie.
  if (inexact) wide |= 1;
  return soft::NormalizeRoundPack(negative, scale + kExtendedBias + 127, wide);
}

// whole * 10^exponent exactly in big integers: a product, or a quotient carried
// to at least 128 bits with its remainder as the sticky part.
TExtendedBits ExactDecimal(bool negative, const TBigInteger& whole, std::int64_t exponent) {
  if (exponent >= 0) return RoundBinary(negative, whole * BigPowerOfTen(exponent), false, 0);
  const TBigInteger divisor = BigPowerOfTen(-exponent);
  const auto shift = std::max<std::int64_t>(
      0, 128 + static_cast<std::int64_t>(boost::multiprecision::msb(divisor)) -
             static_cast<std::int64_t>(boost::multiprecision::msb(whole)));
  TBigInteger quotient;
  TBigInteger remainder;
  boost::multiprecision::divide_qr(whole << static_cast<unsigned>(shift), divisor, quotient, remainder);
  return RoundBinary(negative, quotient, remainder != 0, -static_cast<std::int32_t>(shift));
}

TExtendedBits LongDecimal(const TDecimalParts& parts, const TSignificantDigits& digits) {
  if (digits.Count() <= kDecidingDigits) {
    return ExactDecimal(parts.Negative, BigDigitValue(parts, digits.First, digits.Last), digits.Exponent());
  }
  // The last significant digit is nonzero, so something nonzero is cut off.
  const TBigInteger kept = BigDigitValue(parts, digits.First, digits.First + kDecidingDigits - 1);
  return ExactDecimal(parts.Negative, kept * 10 + 1,
                      digits.Magnitude - static_cast<std::int64_t>(kDecidingDigits) - 1);
}

// ---- Writing ----

// A decimal number Digits * 10^Exponent, Digits without trailing zeros.
struct TDecimal {
  TUint128 Digits;
  std::int32_t Exponent;
};

// floor(e * log10(2)), or one less: the constant is log10(2) * 2^32 rounded up,
// off by less than 1e-5 over the format's range.
std::int32_t NearFloorLog10OfPowerOfTwo(std::int32_t e) {
  return static_cast<std::int32_t>((std::int64_t{e} * 1292913987) >> 32);
}

// The quotient of an exact division, and whether it left anything.
struct TScaled {
  TUint128 Floor;
  bool Exact;
};

TScaled ScaledDown(TUint128 numerator, const TBigInteger& up, const TBigInteger& down) {
  TBigInteger quotient;
  TBigInteger remainder;
  boost::multiprecision::divide_qr(BigFrom(numerator) * up, down, quotient, remainder);
  return {Uint128From(quotient), remainder == 0};
}

TUint128 CeilingDivide(TUint128 a, TUint128 b) { return a / b + (a % b != 0 ? 1 : 0); }

// The number with the fewest digits that rounds to x (finite, nonzero), and of
// those the nearest to x, ties to the even one. The texts that round to x lie
// half a place either side of it, the ends included when its significand is
// even; below a significand of 2^63 the place halves, and to_chars takes the
// narrow gap below 2^63 at the least normal exponent too, where the subnormal
// numbers below lie as close as the normal ones above.
TDecimal ShortestDecimal(TExtendedBits x) {
  const std::uint64_t significand = x.Significand;
  // x = 4 * significand * 2^e, so the ends of the interval are whole multiples of 2^e.
  const std::int32_t e = soft::ScaleExponentOf(x) - kExtendedBias - 63 - 2;
  const bool narrowBelow = significand == kExtendedIntegerBit && ExponentOf(x) != 0;
  const bool endsIncluded = (significand & 1) == 0;
  const TUint128 middle = TUint128{significand} * 4;
  const TUint128 upper = middle + 2;
  const TUint128 lower = middle - (narrowBelow ? 1 : 2);
  // Counted in units of 10^e10, two decades below 2^e: the interval spans at
  // least 300 of them, so the shortest number is a multiple of ten units or more.
  const std::int32_t e10 = NearFloorLog10OfPowerOfTwo(e) - 2;
  TBigInteger up = 1;
  TBigInteger down = 1;
  if (e >= 0) up <<= static_cast<unsigned>(e); else down <<= static_cast<unsigned>(-e);
  if (e10 >= 0) down *= BigPowerOfTen(e10); else up *= BigPowerOfTen(-e10);
  const TScaled value = ScaledDown(middle, up, down);
  const TScaled high = ScaledDown(upper, up, down);
  const TScaled low = ScaledDown(lower, up, down);
  const TUint128 lowest = low.Floor + (low.Exact && endsIncluded ? 0 : 1);
  const TUint128 highest = high.Floor - (high.Exact && !endsIncluded ? 1 : 0);
  // The coarsest power of ten with a multiple in [lowest, highest].
  TUint128 unit = 1;
  std::int32_t removed = 0;
  while (CeilingDivide(lowest, unit * 10) <= highest / (unit * 10)) {
    unit *= 10;
    ++removed;
  }
  TUint128 digits = value.Floor / unit;
  const TUint128 rest = value.Floor % unit;
  const TUint128 half = unit / 2;
  if (rest > half || (rest == half && (!value.Exact || (digits & 1) != 0))) ++digits;
  digits = std::clamp(digits, CeilingDivide(lowest, unit), highest / unit);
  return {digits, e10 + removed};
}

std::string ExponentText(std::int32_t exponent) {
  std::string text = exponent < 0 ? "e-" : "e+";
  const std::string digits = DecimalDigits(static_cast<TUint128>(exponent < 0 ? -exponent : exponent));
  if (digits.size() < 2) text += '0';
  return text + digits;
}

std::string ScientificText(const TDecimal& d) {
  const std::string digits = DecimalDigits(d.Digits);
  std::string text(1, digits[0]);
  if (digits.size() > 1) text += '.' + digits.substr(1);
  return text + ExponentText(d.Exponent + static_cast<std::int32_t>(digits.size()) - 1);
}

// x, a whole number below 2^127.
std::string WholeNumberText(TExtendedBits x) {
  const std::int32_t shift = soft::ScaleExponentOf(x) - kExtendedBias - 63;
  const TUint128 whole = shift >= 0 ? TUint128{x.Significand} << shift : TUint128{x.Significand} >> -shift;
  return DecimalDigits(whole);
}

// Fixed notation with only the digits of d. A whole number is written exactly
// instead, every digit of x, as printf's "%.0Lf" does for to_chars: the shortest
// digits padded with zeros could differ from x in its last places.
std::string FixedText(TExtendedBits x, const TDecimal& d) {
  if (d.Exponent >= 0) return WholeNumberText(x);
  const std::string digits = DecimalDigits(d.Digits);
  const auto fractionDigits = static_cast<std::size_t>(-d.Exponent);
  if (digits.size() <= fractionDigits) return "0." + std::string(fractionDigits - digits.size(), '0') + digits;
  return digits.substr(0, digits.size() - fractionDigits) + '.' + digits.substr(digits.size() - fractionDigits);
}

// The length of FixedText, counted on d alone: a whole number has as many
// digits as its shortest digits padded with zeros.
std::size_t FixedLength(const TDecimal& d) {
  const std::size_t length = DecimalDigits(d.Digits).size();
  if (d.Exponent >= 0) return length + static_cast<std::size_t>(d.Exponent);
  const auto fractionDigits = static_cast<std::size_t>(-d.Exponent);
  return length <= fractionDigits ? 2 + fractionDigits : length + 1;
}

std::string SpecialText(TExtendedBits x) {
  if (soft::IsNaN(x)) return "nan";
  if (soft::IsInfinity(x)) return "inf";
  return "0";
}

}  // namespace

TExtendedBits ExtendedFromDecimal(std::string_view canonical) {
  const std::optional<TDecimalParts> parts = SplitDecimal(canonical);
  if (!parts) return soft::kDefaultNaN;
  const std::optional<TSignificantDigits> digits = SignificantDigitsOf(*parts);
  if (!digits) return soft::Zero(parts->Negative);
  if (digits->Magnitude > kLargestFiniteMagnitude) return soft::Infinity(parts->Negative);
  if (digits->Magnitude < kSmallestNonzeroMagnitude) return soft::Zero(parts->Negative);
  const std::int64_t exponent = digits->Exponent();
  if (digits->Count() <= kShortDigits && exponent >= -kShortExponent && exponent <= kShortExponent) {
    return ShortDecimal(*parts, *digits);
  }
  return LongDecimal(*parts, *digits);
}

std::string ShortestExtendedText(TExtendedBits x, bool scientific) {
  const std::string sign = SignOf(x) ? "-" : "";
  if (ExponentOf(x) == kExtendedTopExponent || soft::IsZero(x)) {
    return sign + SpecialText(x) + (scientific && soft::IsZero(x) ? "e+00" : "");
  }
  const TDecimal d = ShortestDecimal(x);
  const std::string scientificText = ScientificText(d);
  if (scientific || scientificText.size() < FixedLength(d)) return sign + scientificText;
  return sign + FixedText(x, d);
}

}  // namespace trevolin
