// Extended-precision arithmetic with the program's floating-point policy: every
// invalid operation, division by zero and overflow of a stored double is an error,
// so no NaN or infinity is ever stored.
//
// Extended is one of two kinds, chosen when the program is built: the x87 unit's
// long double, or a class doing the same in integer code where there is no x87
// unit. Both give every result bit for bit alike; the tests hold them to it.
#pragma once

#include <cmath>
#include <cstdint>

#include "Errors.h"
#include "ExtendedBits.h"
#if TREVOLIN_SOFT_EXTENDED
#include "SoftExtended.h"
#else
#include "X87Extended.h"
#endif

namespace trevolin {

#if TREVOLIN_SOFT_EXTENDED
using Extended = TSoftExtended;
constexpr Extended ExtendedFromBits(TExtendedBits bits) { return TSoftExtended::FromBits(bits); }
#else
using Extended = long double;
constexpr Extended ExtendedFromBits(TExtendedBits bits) { return X87FromBits(bits); }
#endif

inline constexpr Extended kLargestExtended = ExtendedFromBits(kLargestExtendedBits);

// Rounds x to the double it is stored as; raises EOverflow beyond the double range.
inline double StoreDouble(Extended x) {
  if (IsNaN(x)) throw EInvalidOp();
  const double stored = static_cast<double>(x);
  if (std::isinf(stored)) throw EOverflow();
  return stored;
}

// a / b; raises EInvalidOp for 0/0 and EZeroDivide for any other division by zero.
inline Extended Divide(Extended a, Extended b) {
  if (b == 0.0) {
    if (a == 0.0) throw EInvalidOp();
    throw EZeroDivide();
  }
  return a / b;
}

// Square root; raises EInvalidOp for a negative argument (-0 gives -0).
Extended Sqrt(Extended x);

// Round to the nearest whole number, ties to the even neighbour.
std::int32_t Round(Extended x);

// Smallest whole number not below x.
std::int32_t Ceil(Extended x);

// Degrees to radians and back with the program's value of pi, 3.141592654 as
// the nearest extended number.
inline constexpr Extended kPi = ExtendedFromBits({0xC90FDAA2922A7E48u, 0x4000});
inline constexpr Extended kDegToRad = kPi / 180.0;
inline constexpr Extended kRadToDeg = 180.0 / kPi;

}  // namespace trevolin
