// The 80-bit extended type in plain integer code, for processors without an x87
// unit: the x87's 64-bit significand, 15-bit exponent and gradual underflow,
// every result rounded once to nearest, ties to even, as the x87 unit rounds in
// its extended precision. Infinities and NaNs come out where the x87 unit's
// masked faults would make them, so the program's checks see the same values in
// both kinds. One function per operation, after Berkeley SoftFloat's extF80.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <type_traits>

#include "ExtendedBits.h"

namespace trevolin {

__extension__ typedef unsigned __int128 TUint128;

namespace soft {

inline constexpr std::uint64_t kHalf = 0x8000000000000000u;
// The NaN the x87 unit makes of an invalid operation ("real indefinite").
inline constexpr TExtendedBits kDefaultNaN = {0xC000000000000000u, 0xFFFF};

constexpr bool IsNaN(TExtendedBits x) {
  return ExponentOf(x) == kExtendedTopExponent && (x.Significand << 1) != 0;
}
constexpr bool IsInfinity(TExtendedBits x) {
  return ExponentOf(x) == kExtendedTopExponent && (x.Significand << 1) == 0;
}
constexpr bool IsZero(TExtendedBits x) { return ExponentOf(x) == 0 && x.Significand == 0; }
constexpr TExtendedBits Infinity(bool sign) {
  return PackExtended(sign, kExtendedTopExponent, kExtendedIntegerBit);
}
constexpr TExtendedBits Zero(bool sign) { return PackExtended(sign, 0, 0); }
// A subnormal number has the scale of the least normal exponent.
constexpr std::int32_t ScaleExponentOf(TExtendedBits x) {
  return ExponentOf(x) == 0 ? 1 : ExponentOf(x);
}

// v shifted right by dist bits, any bit shifted out kept as a 1 in the lowest
// place, so that rounding still sees that something lay below.
constexpr TUint128 ShiftRightJam(TUint128 v, std::uint32_t dist) {
  if (dist == 0) return v;
  if (dist >= 128) return v != 0 ? 1 : 0;
  return (v >> dist) | ((v << (128 - dist)) != 0 ? 1 : 0);
}

constexpr int LeadingZeros(TUint128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

// The number significand * 2^(exponent - bias - 63), with extra holding the bits
// below the significand (its top bit the half), rounded to nearest even. An
// exponent of 0 or below makes a subnormal number, rounded once at its own last
// place; beyond the top exponent, an infinity.
constexpr TExtendedBits RoundPack(bool sign, std::int32_t exponent, std::uint64_t significand,
                                  std::uint64_t extra) {
  if (exponent <= 0) {
    const TUint128 wide = ShiftRightJam((TUint128{significand} << 64) | extra,
                                        static_cast<std::uint32_t>(1 - exponent));
    significand = static_cast<std::uint64_t>(wide >> 64);
    extra = static_cast<std::uint64_t>(wide);
    if (extra >= kHalf) {
      ++significand;
      if (extra == kHalf) significand &= ~std::uint64_t{1};
    }
    // Rounding up to the least normal number sets the integer bit.
    return PackExtended(sign, (significand & kExtendedIntegerBit) != 0 ? 1 : 0, significand);
  }
  const bool up = extra >= kHalf;
  if (exponent > kExtendedTopExponent - 1 ||
      (exponent == kExtendedTopExponent - 1 && significand == UINT64_MAX && up)) {
    return Infinity(sign);
  }
  if (up) {
    ++significand;
    if (significand == 0) {
      ++exponent;
      significand = kExtendedIntegerBit;
    } else if (extra == kHalf) {
      significand &= ~std::uint64_t{1};
    }
  }
  return PackExtended(sign, exponent, significand);
}

// The nonzero number wide * 2^(exponent - bias - 127), rounded.
constexpr TExtendedBits NormalizeRoundPack(bool sign, std::int32_t exponent, TUint128 wide) {
  const int shift = LeadingZeros(wide);
  wide <<= shift;
  return RoundPack(sign, exponent - shift, static_cast<std::uint64_t>(wide >> 64),
                   static_cast<std::uint64_t>(wide));
}

constexpr TExtendedBits Negate(TExtendedBits x) {
  return {x.Significand, static_cast<std::uint16_t>(x.SignExponent ^ 0x8000)};
}

// Sums where an infinity or a NaN takes part.
constexpr TExtendedBits AddSpecial(TExtendedBits a, TExtendedBits b) {
  if (IsNaN(a) || IsNaN(b)) return kDefaultNaN;
  if (IsInfinity(a) && IsInfinity(b) && SignOf(a) != SignOf(b)) return kDefaultNaN;
  return IsInfinity(a) ? a : b;
}

constexpr TExtendedBits Add(TExtendedBits a, TExtendedBits b) {
  if (ExponentOf(a) == kExtendedTopExponent || ExponentOf(b) == kExtendedTopExponent) {
    return AddSpecial(a, b);
  }
  if (IsZero(a) && IsZero(b)) return Zero(SignOf(a) && SignOf(b));
  if (IsZero(a)) return b;
  if (IsZero(b)) return a;
  // a takes the larger magnitude.
  if (ScaleExponentOf(a) < ScaleExponentOf(b) ||
      (ScaleExponentOf(a) == ScaleExponentOf(b) && a.Significand < b.Significand)) {
    const TExtendedBits t = a;
    a = b;
    b = t;
  }
  // Two bits of headroom above the significands take a carry; the 62 below hold
  // the smaller one's shifted bits exactly unless it lies far below, and then a
  // difference loses at most one bit of the larger to cancellation.
  const std::int32_t exponent = ScaleExponentOf(a);
  const TUint128 larger = TUint128{a.Significand} << 62;
  const TUint128 smaller = ShiftRightJam(TUint128{b.Significand} << 62,
                                         static_cast<std::uint32_t>(exponent - ScaleExponentOf(b)));
  const TUint128 sum = SignOf(a) == SignOf(b) ? larger + smaller : larger - smaller;
  if (sum == 0) return Zero(false);  // an exact cancellation rounds to +0
  return NormalizeRoundPack(SignOf(a), exponent + 2, sum);
}

constexpr TExtendedBits Subtract(TExtendedBits a, TExtendedBits b) { return Add(a, Negate(b)); }

constexpr TExtendedBits Multiply(TExtendedBits a, TExtendedBits b) {
  const bool sign = SignOf(a) != SignOf(b);
  if (IsNaN(a) || IsNaN(b)) return kDefaultNaN;
  if (IsInfinity(a) || IsInfinity(b)) {
    return IsZero(a) || IsZero(b) ? kDefaultNaN : Infinity(sign);
  }
  if (IsZero(a) || IsZero(b)) return Zero(sign);
  const TUint128 product = TUint128{a.Significand} * b.Significand;
  return NormalizeRoundPack(sign, ScaleExponentOf(a) + ScaleExponentOf(b) - kExtendedBias + 1,
                            product);
}

// The significand moved up until its integer bit is set, with the exponent that
// keeps its value.
struct TNormalized {
  std::uint64_t Significand;
  std::int32_t Exponent;
};
constexpr TNormalized Normalized(TExtendedBits x) {
  const int shift = std::countl_zero(x.Significand);
  return {x.Significand << shift, ScaleExponentOf(x) - shift};
}

constexpr TExtendedBits Divide(TExtendedBits a, TExtendedBits b) {
  const bool sign = SignOf(a) != SignOf(b);
  if (IsNaN(a) || IsNaN(b)) return kDefaultNaN;
  if (IsInfinity(a)) return IsInfinity(b) ? kDefaultNaN : Infinity(sign);
  if (IsInfinity(b)) return Zero(sign);
  if (IsZero(b)) return IsZero(a) ? kDefaultNaN : Infinity(sign);
  if (IsZero(a)) return Zero(sign);
  const TNormalized n = Normalized(a);
  const TNormalized d = Normalized(b);
  // Two steps of long division give the quotient's 64 bits, the rounding bits
  // and whether anything is left over.
  const TUint128 first = TUint128{n.Significand} << 64;
  const TUint128 high = first / d.Significand;
  const TUint128 low = (first % d.Significand << 64) / d.Significand;
  const bool remainder = (first % d.Significand << 64) % d.Significand != 0;
  const TUint128 quotient = (high << 62) | (low >> 2) | ((low & 3) != 0 || remainder ? 1 : 0);
  return NormalizeRoundPack(sign, n.Exponent - d.Exponent + kExtendedBias + 1, quotient);
}

// The largest r with r * r <= x, for x of at least 2^126. The double root of
// the top 64 bits comes within a few thousand of it and a Newton step within one;
// the loops settle the last place, so the estimate's own rounding never shows.
inline std::uint64_t WholeSquareRoot(TUint128 x) {
  const auto top = static_cast<double>(static_cast<std::uint64_t>(x >> 64));
  TUint128 estimate = TUint128{static_cast<std::uint64_t>(std::sqrt(top))} << 32;
  for (int i = 0; i < 2; ++i) estimate = (estimate + x / estimate) >> 1;
  std::uint64_t root = estimate > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(estimate);
  while (TUint128{root} * root > x) --root;
  while (root != UINT64_MAX && TUint128{root + 1} * (root + 1) <= x) ++root;
  return root;
}

inline TExtendedBits SquareRoot(TExtendedBits x) {
  if (IsNaN(x)) return kDefaultNaN;
  if (IsZero(x)) return x;
  if (SignOf(x)) return kDefaultNaN;
  if (IsInfinity(x)) return x;
  const TNormalized n = Normalized(x);
  // x = significand * 2^scale; the radicand takes 63 or 64 more bits so that its
  // scale is even and its root has 64 bits.
  const std::int32_t scale = n.Exponent - kExtendedBias - 63;
  const std::int32_t shift = (scale - 63) % 2 == 0 ? 63 : 64;
  const TUint128 radicand = TUint128{n.Significand} << shift;
  const std::uint64_t root = WholeSquareRoot(radicand);
  const TUint128 rest = radicand - TUint128{root} * root;
  // A root never lies exactly halfway between two neighbours, so whether it
  // passes the half is rest > root, and any rest makes it inexact.
  const std::uint64_t extra = rest == 0 ? 0 : (rest > root ? kHalf | 1 : 1);
  return RoundPack(false, (scale - shift) / 2 + kExtendedBias + 63, root, extra);
}

constexpr TExtendedBits FromDouble(double value) {
  const auto bits = BitCast<std::uint64_t>(value);
  const bool sign = (bits >> 63) != 0;
  const auto exponent = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFu;
  if (exponent == 0x7FF) {
    if (fraction == 0) return Infinity(sign);
    return PackExtended(sign, kExtendedTopExponent,
                        kExtendedIntegerBit | kHalf >> 1 | fraction << 11);
  }
  if (exponent == 0) {
    if (fraction == 0) return Zero(sign);
    const int shift = std::countl_zero(fraction);
    return PackExtended(sign, kExtendedBias - 1074 + 63 - shift, fraction << shift);
  }
  return PackExtended(sign, exponent - 1023 + kExtendedBias, kExtendedIntegerBit | fraction << 11);
}

constexpr TExtendedBits FromWhole(bool negative, std::uint64_t magnitude) {
  if (magnitude == 0) return Zero(false);
  const int shift = std::countl_zero(magnitude);
  return PackExtended(negative, kExtendedBias + 63 - shift, magnitude << shift);
}

// Rounded once to the nearest double, its subnormals included; beyond the
// double range, an infinity.
constexpr double ToDouble(TExtendedBits x) {
  const std::uint64_t sign = static_cast<std::uint64_t>(SignOf(x)) << 63;
  if (IsNaN(x)) return BitCast<double>(sign | 0x7FF8000000000000u);
  if (IsInfinity(x)) return BitCast<double>(sign | 0x7FF0000000000000u);
  if (IsZero(x)) return BitCast<double>(sign);
  const TNormalized n = Normalized(x);
  // The double's biased exponent; the significand keeps 53 of its 64 bits, fewer
  // where the double is subnormal.
  const std::int32_t exponent = n.Exponent - kExtendedBias + 1023;
  if (exponent >= 0x7FF) return BitCast<double>(sign | 0x7FF0000000000000u);
  const std::int32_t dropped = exponent >= 1 ? 11 : 12 - exponent;
  const TUint128 wide = ShiftRightJam(TUint128{n.Significand} << 64,
                                      static_cast<std::uint32_t>(std::min(dropped, 128)));
  std::uint64_t significand = static_cast<std::uint64_t>(wide >> 64);
  const auto extra = static_cast<std::uint64_t>(wide);
  if (extra > kHalf || (extra == kHalf && (significand & 1) != 0)) ++significand;
  // The integer bit, and a carry out of the significand, add to the exponent.
  const std::uint64_t magnitude =
      (exponent >= 1 ? static_cast<std::uint64_t>(exponent - 1) << 52 : 0) + significand;
  if (magnitude >= 0x7FF0000000000000u) return BitCast<double>(sign | 0x7FF0000000000000u);
  return BitCast<double>(sign | magnitude);
}

// Whole numbers: to nearest with ties to even, or up.
enum class TWholeRounding { Nearest, Up };

constexpr TExtendedBits RoundToWhole(TExtendedBits x, TWholeRounding rounding) {
  if (ExponentOf(x) == kExtendedTopExponent || IsZero(x)) return x;
  const std::int32_t exponent = ExponentOf(x);
  if (exponent >= kExtendedBias + 63) return x;  // no fraction left
  const bool sign = SignOf(x);
  if (exponent < kExtendedBias) {
    // Below 1 in magnitude: 0 or 1, with the sign kept.
    const bool one = rounding == TWholeRounding::Nearest
                         ? exponent == kExtendedBias - 1 && x.Significand > kHalf
                         : !sign;
    return one ? PackExtended(sign, kExtendedBias, kExtendedIntegerBit) : Zero(sign);
  }
  const auto fractionBits = static_cast<std::uint32_t>(kExtendedBias + 63 - exponent);
  const std::uint64_t unit = std::uint64_t{1} << fractionBits;
  const std::uint64_t fraction = x.Significand & (unit - 1);
  std::uint64_t whole = x.Significand - fraction;
  bool up = false;
  if (rounding == TWholeRounding::Nearest) {
    const std::uint64_t half = unit >> 1;
    up = fraction > half || (fraction == half && (whole & unit) != 0);
  } else {
    up = !sign && fraction != 0;
  }
  if (!up) return PackExtended(sign, exponent, whole);
  whole += unit;
  if (whole == 0) return PackExtended(sign, exponent + 1, kExtendedIntegerBit);
  return PackExtended(sign, exponent, whole);
}

// The whole number x, for |x| < 2^63, as an integer.
constexpr std::int64_t WholeToInteger(TExtendedBits x) {
  if (IsZero(x) || ExponentOf(x) < kExtendedBias) return 0;
  const auto magnitude =
      static_cast<std::int64_t>(x.Significand >> (kExtendedBias + 63 - ExponentOf(x)));
  return SignOf(x) ? -magnitude : magnitude;
}

// -1, 0 or 1 as a is below, equal to or above b; 2 where either is a NaN.
constexpr int Compare(TExtendedBits a, TExtendedBits b) {
  if (IsNaN(a) || IsNaN(b)) return 2;
  if (IsZero(a) && IsZero(b)) return 0;
  const bool signA = SignOf(a);
  if (signA != SignOf(b)) return signA ? -1 : 1;
  const auto magnitude = [](TExtendedBits x) {
    return (TUint128{static_cast<std::uint32_t>(ExponentOf(x))} << 64) | x.Significand;
  };
  const TUint128 ma = magnitude(a);
  const TUint128 mb = magnitude(b);
  if (ma == mb) return 0;
  return (ma < mb) != signA ? -1 : 1;
}

}  // namespace soft

// The extended type as a value: the operators the program uses, each rounding as
// the x87 unit does.
class TSoftExtended {
 public:
  constexpr TSoftExtended() = default;
  constexpr TSoftExtended(double value) : Bits(soft::FromDouble(value)) {}
  template <std::integral T>
  constexpr TSoftExtended(T value) : Bits(FromInteger(value)) {}
  // The host's long double is not this type: its digits would round differently.
  TSoftExtended(long double) = delete;

  static constexpr TSoftExtended FromBits(TExtendedBits bits) {
    TSoftExtended x;
    x.Bits = bits;
    return x;
  }
  constexpr TExtendedBits ToBits() const { return Bits; }

  constexpr explicit operator double() const { return soft::ToDouble(Bits); }

  constexpr TSoftExtended& operator+=(TSoftExtended b);
  constexpr TSoftExtended& operator-=(TSoftExtended b);
  constexpr TSoftExtended& operator*=(TSoftExtended b);
  constexpr TSoftExtended& operator/=(TSoftExtended b);

 private:
  template <std::integral T>
  static constexpr TExtendedBits FromInteger(T value) {
    if constexpr (std::is_signed_v<T>) {
      if (value < 0) return soft::FromWhole(true, 0 - static_cast<std::uint64_t>(value));
    }
    return soft::FromWhole(false, static_cast<std::uint64_t>(value));
  }

  TExtendedBits Bits;
};

// The operators are free functions, not hidden friends, so that values that
// convert to the type (a grid's entries) take them as the built-in type would.
constexpr TSoftExtended operator+(TSoftExtended a, TSoftExtended b) {
  return TSoftExtended::FromBits(soft::Add(a.ToBits(), b.ToBits()));
}
constexpr TSoftExtended operator-(TSoftExtended a, TSoftExtended b) {
  return TSoftExtended::FromBits(soft::Subtract(a.ToBits(), b.ToBits()));
}
constexpr TSoftExtended operator*(TSoftExtended a, TSoftExtended b) {
  return TSoftExtended::FromBits(soft::Multiply(a.ToBits(), b.ToBits()));
}
constexpr TSoftExtended operator/(TSoftExtended a, TSoftExtended b) {
  return TSoftExtended::FromBits(soft::Divide(a.ToBits(), b.ToBits()));
}
constexpr TSoftExtended operator-(TSoftExtended a) {
  return TSoftExtended::FromBits(soft::Negate(a.ToBits()));
}
constexpr TSoftExtended& TSoftExtended::operator+=(TSoftExtended b) { return *this = *this + b; }
constexpr TSoftExtended& TSoftExtended::operator-=(TSoftExtended b) { return *this = *this - b; }
constexpr TSoftExtended& TSoftExtended::operator*=(TSoftExtended b) { return *this = *this * b; }
constexpr TSoftExtended& TSoftExtended::operator/=(TSoftExtended b) { return *this = *this / b; }

constexpr bool operator==(TSoftExtended a, TSoftExtended b) {
  return soft::Compare(a.ToBits(), b.ToBits()) == 0;
}
constexpr bool operator!=(TSoftExtended a, TSoftExtended b) { return !(a == b); }
constexpr bool operator<(TSoftExtended a, TSoftExtended b) {
  return soft::Compare(a.ToBits(), b.ToBits()) == -1;
}
constexpr bool operator>(TSoftExtended a, TSoftExtended b) {
  return soft::Compare(a.ToBits(), b.ToBits()) == 1;
}
constexpr bool operator<=(TSoftExtended a, TSoftExtended b) {
  const int order = soft::Compare(a.ToBits(), b.ToBits());
  return order == -1 || order == 0;
}
constexpr bool operator>=(TSoftExtended a, TSoftExtended b) {
  const int order = soft::Compare(a.ToBits(), b.ToBits());
  return order == 1 || order == 0;
}

// Writes the shortest text that reads back as x, as for the x87 kind.
std::ostream& operator<<(std::ostream& out, TSoftExtended x);

// The functions the x87 kind (X87Extended.h) offers under the same names.
constexpr TExtendedBits BitsOf(TSoftExtended x) { return x.ToBits(); }
constexpr bool IsNaN(TSoftExtended x) { return soft::IsNaN(x.ToBits()); }
constexpr TSoftExtended Abs(TSoftExtended x) {
  const TExtendedBits bits = x.ToBits();
  return TSoftExtended::FromBits(
      {bits.Significand, static_cast<std::uint16_t>(bits.SignExponent & 0x7FFF)});
}
inline TSoftExtended SquareRootOf(TSoftExtended x) {
  return TSoftExtended::FromBits(soft::SquareRoot(x.ToBits()));
}
constexpr TSoftExtended NearestWhole(TSoftExtended x) {
  return TSoftExtended::FromBits(soft::RoundToWhole(x.ToBits(), soft::TWholeRounding::Nearest));
}
constexpr TSoftExtended WholeAbove(TSoftExtended x) {
  return TSoftExtended::FromBits(soft::RoundToWhole(x.ToBits(), soft::TWholeRounding::Up));
}
constexpr std::int32_t WholeToInt32(TSoftExtended x) {
  return static_cast<std::int32_t>(soft::WholeToInteger(x.ToBits()));
}

}  // namespace trevolin
