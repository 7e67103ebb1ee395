// The extended type on the x87 unit: the compiler's long double, which is the
// 80-bit format wherever this header builds. The soft kind (SoftExtended.h)
// offers the same functions under the same names, for its own type.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ExtendedBits.h"

namespace trevolin {

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "the x87 kind of Extended needs long double to be the 80-bit format");

constexpr long double X87FromBits(TExtendedBits bits) {
  struct TLayout {
    std::uint64_t Significand;
    std::uint16_t SignExponent;
    std::uint8_t Padding[sizeof(long double) - 10];
  };
  return BitCast<long double>(TLayout{bits.Significand, bits.SignExponent, {}});
}

inline TExtendedBits BitsOf(long double x) {
  TExtendedBits bits;
  std::memcpy(&bits.Significand, &x, 8);
  std::memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&x) + 8, 2);
  return bits;
}

inline bool IsNaN(long double x) { return std::isnan(x); }
inline long double Abs(long double x) { return std::fabs(x); }
inline long double SquareRootOf(long double x) { return std::sqrt(x); }
// rint rounds as nearbyint does in the one rounding mode the program uses, the
// nearest; it only sets the inexact flag, which nothing reads, where nearbyint
// saves and restores the whole floating-point environment around it.
inline long double NearestWhole(long double x) { return std::rint(x); }
inline long double WholeAbove(long double x) { return std::ceil(x); }
// A whole x inside the 32-bit range as an integer.
inline std::int32_t WholeToInt32(long double x) { return static_cast<std::int32_t>(x); }

}  // namespace trevolin
