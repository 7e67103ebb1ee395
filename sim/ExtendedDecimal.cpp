#include "ExtendedDecimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include <boost/multiprecision/cpp_int.hpp>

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
  const std::int64_t magnitude = parts.Exponent + static_cast<std::int64_t>(parts.Whole.size()) -
                                 static_cast<std::int64_t>(first);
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
    powers[static_cast<std::size_t>(e)] =
        PackExtended(false, ExponentOf(power) + e, power.Significand);
    five *= 5;
  }
  return powers;
}

inline constexpr std::array<TExtendedBits, kShortExponent + 1> kExactPowersOfTen =
    ExactPowersOfTen();

std::uint64_t ShortDigitValue(const TDecimalParts& parts, const TSignificantDigits& digits) {
  std::uint64_t value = 0;
  for (std::size_t i = digits.First; i <= digits.Last; ++i)
    value = value * 10 + (DigitAt(parts, i) - '0');
  return value;
}

TExtendedBits ShortDecimal(const TDecimalParts& parts, const TSignificantDigits& digits) {
  const TExtendedBits whole = soft::FromWhole(parts.Negative, ShortDigitValue(parts, digits));
  const std::int64_t exponent = digits.Exponent();
  if (exponent >= 0)
    return soft::Multiply(whole, kExactPowersOfTen[static_cast<std::size_t>(exponent)]);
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
TExtendedBits RoundBinary(bool negative, const TBigInteger& whole, bool inexact,
                          std::int32_t scale) {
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
  boost::multiprecision::divide_qr(whole << static_cast<unsigned>(shift), divisor, quotient,
                                   remainder);
  return RoundBinary(negative, quotient, remainder != 0, -static_cast<std::int32_t>(shift));
}

TExtendedBits LongDecimal(const TDecimalParts& parts, const TSignificantDigits& digits) {
  if (digits.Count() <= kDecidingDigits) {
    return ExactDecimal(parts.Negative, BigDigitValue(parts, digits.First, digits.Last),
                        digits.Exponent());
  }
  // The last significant digit is nonzero, so something nonzero is cut off.
  const TBigInteger kept = BigDigitValue(parts, digits.First, digits.First + kDecidingDigits - 1);
  return ExactDecimal(parts.Negative, kept * 10 + 1,
                      digits.Magnitude - static_cast<std::int64_t>(kDecidingDigits) - 1);
}

// ---- Writing ----

// A decimal number Digits * 10^Exponent.
struct TDecimal {
  TUint128 Digits;
  std::int32_t Exponent;
};

// floor(log10(2^e)) and floor(log10(5^e)) for 0 <= e <= 16500: the constants are
// log10(2) * 2^32 and log10(5) * 2^32 rounded up, exact over that range.
std::int32_t FloorLog10OfPowerOfTwo(std::int32_t e) {
  return static_cast<std::int32_t>((std::int64_t{e} * 1292913987) >> 32);
}
std::int32_t FloorLog10OfPowerOfFive(std::int32_t e) {
  return static_cast<std::int32_t>((std::int64_t{e} * 3002053310) >> 32);
}

int PowerOfFiveFactor(TUint128 v) {
  int count = 0;
  while (v != 0 && v % 5 == 0) {
    v /= 5;
    ++count;
  }
  return count;
}

int PowerOfTwoFactor(TUint128 v) {
  const auto low = static_cast<std::uint64_t>(v);
  return low != 0 ? std::countr_zero(low)
                  : 64 + std::countr_zero(static_cast<std::uint64_t>(v >> 64));
}

// The texts that read back as x lie within half a place either side of it, the
// ends included when its significand is even; below a power of two the place
// halves. Counted in units of 2^e, a quarter place, x and the ends are whole.
struct TRoundingInterval {
  TUint128 Lower;
  TUint128 Middle;
  TUint128 Upper;
  std::int32_t BinaryExponent;  // e
  bool EndsIncluded;
  bool NarrowBelow;
};

TRoundingInterval RoundingIntervalOf(TExtendedBits x) {
  // Below the least normal number the subnormal numbers keep its spacing.
  const bool narrowBelow = x.Significand == kExtendedIntegerBit && ExponentOf(x) > 1;
  const TUint128 middle = TUint128{x.Significand} * 4;
  return {middle - (narrowBelow ? 1 : 2),
          middle,
          middle + 2,
          soft::ScaleExponentOf(x) - kExtendedBias - 63 - 2,
          (x.Significand & 1) == 0,
          narrowBelow};
}

// The interval in units of 10^Exponent, forty or more to a place of x, each end
// and the middle cut down to a whole number, and whether the cuts of the middle
// and the lower end dropped nothing.
struct TScaledInterval {
  TUint128 Low;
  TUint128 Middle;
  TUint128 High;
  std::int32_t Exponent;
  bool MiddleWhole = false;
  bool LowWhole = false;
};

TUint128 ScaledDown(TUint128 v, const TBigInteger& up, const TBigInteger& down) {
  return Uint128From(BigFrom(v) * up / down);
}

TScaledInterval ScaleDown(const TRoundingInterval& r, const TBigInteger& up,
                          const TBigInteger& down, std::int32_t exponent) {
  return {ScaledDown(r.Lower, up, down), ScaledDown(r.Middle, up, down),
          ScaledDown(r.Upper, up, down), exponent};
}

// Whether the cuts dropped anything is settled as to_chars settles it, which
// for the middle asks for one factor of five (or two) fewer than a whole
// number needs; where that errs, its texts end a digit lower, and ours must
// too.
TScaledInterval ScaledAbove(const TRoundingInterval& r) {
  const std::int32_t e = r.BinaryExponent;
  const std::int32_t q = FloorLog10OfPowerOfTwo(e) - (e > 3 ? 1 : 0);
  TScaledInterval s = ScaleDown(r, TBigInteger(1) << static_cast<unsigned>(e), BigPowerOfTen(q), q);
  if (r.Middle % 5 == 0) {
    s.MiddleWhole = q >= 1 && PowerOfFiveFactor(r.Middle) >= q - 1;
  } else if (r.EndsIncluded) {
    s.LowWhole = PowerOfFiveFactor(r.Lower) >= q;
  } else if (PowerOfFiveFactor(r.Upper) >= q) {
    --s.High;
  }
  return s;
}

TScaledInterval ScaledBelow(const TRoundingInterval& r) {
  const std::int32_t e = -r.BinaryExponent;
  const std::int32_t q = FloorLog10OfPowerOfFive(e) - (e > 1 ? 1 : 0);
  TScaledInterval s =
      ScaleDown(r, boost::multiprecision::pow(TBigInteger(5), static_cast<unsigned>(e - q)),
                TBigInteger(1) << static_cast<unsigned>(q), q - e);
  if (q <= 1) {
    s.MiddleWhole = true;
    if (r.EndsIncluded) {
      s.LowWhole = !r.NarrowBelow;
    } else {
      --s.High;
    }
  } else {
    s.MiddleWhole = PowerOfTwoFactor(r.Middle) >= q - 1;
  }
  return s;
}

// Drops the last digit of every number.
void DropDigit(TScaledInterval& s, int& lastDropped) {
  s.MiddleWhole = s.MiddleWhole && lastDropped == 0;
  lastDropped = static_cast<int>(s.Middle % 10);
  s.Middle /= 10;
  s.High /= 10;
  s.Low /= 10;
  ++s.Exponent;
}

// The number with the fewest digits that reads back as x (finite, nonzero),
// and of those the nearest to x, ties to the even one.
TDecimal ShortestDecimal(TExtendedBits x) {
  const TRoundingInterval r = RoundingIntervalOf(x);
  TScaledInterval s = r.BinaryExponent >= 0 ? ScaledAbove(r) : ScaledBelow(r);
  int lastDropped = 0;
  while (s.High / 10 > s.Low / 10) {
    s.LowWhole = s.LowWhole && s.Low % 10 == 0;
    DropDigit(s, lastDropped);
  }
  // A lower end that is itself a short number may be taken, digits and all.
  if (s.LowWhole) {
    while (s.Low != 0 && s.Low % 10 == 0) DropDigit(s, lastDropped);
  }
  if (s.MiddleWhole && lastDropped == 5 && s.Middle % 2 == 0)
    lastDropped = 4;  // a tie goes to even
  const bool lowTaken = r.EndsIncluded && s.LowWhole;
  const bool up = (s.Middle == s.Low && !lowTaken) || lastDropped >= 5;
  return {s.Middle + (up ? 1 : 0), s.Exponent};
}

std::string ExponentText(std::int32_t exponent) {
  std::string text = exponent < 0 ? "e-" : "e+";
  const std::string digits =
      DecimalDigits(static_cast<TUint128>(exponent < 0 ? -exponent : exponent));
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
  const TUint128 whole =
      shift >= 0 ? TUint128{x.Significand} << shift : TUint128{x.Significand} >> -shift;
  return DecimalDigits(whole);
}

// Fixed notation with only the digits of d. A whole number is written exactly
// instead, every digit of x, as printf's "%.0Lf" does for to_chars: the shortest
// digits padded with zeros could differ from x in its last places.
std::string FixedText(TExtendedBits x, const TDecimal& d) {
  if (d.Exponent >= 0) return WholeNumberText(x);
  const std::string digits = DecimalDigits(d.Digits);
  const auto fractionDigits = static_cast<std::size_t>(-d.Exponent);
  if (digits.size() <= fractionDigits)
    return "0." + std::string(fractionDigits - digits.size(), '0') + digits;
  return digits.substr(0, digits.size() - fractionDigits) + '.' +
         digits.substr(digits.size() - fractionDigits);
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
  if (digits->Count() <= kShortDigits && exponent >= -kShortExponent &&
      exponent <= kShortExponent) {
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
