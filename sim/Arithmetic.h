// Extended-precision arithmetic with the program's floating-point policy: every
// invalid operation, division by zero and overflow of a stored double is an error,
// so no NaN or infinity ever comes into being.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "Errors.h"

namespace trevolin {

// The 80-bit extended type: all field arithmetic runs in it.
using Extended = long double;
static_assert(LDBL_MANT_DIG == 64, "extended must have a 64-bit significand (x87 80-bit)");

// Rounds x to the double it is stored as; raises EOverflow beyond the double range.
inline double StoreDouble(Extended x) {
  if (std::isnan(x)) throw EInvalidOp();
  const double stored = static_cast<double>(x);
  if (std::isinf(stored)) throw EOverflow();
  return stored;
}

// a / b; raises EInvalidOp for 0/0 and EZeroDivide for any other division by zero.
inline Extended Divide(Extended a, Extended b) {
  if (b == 0.0L) {
    if (a == 0.0L) throw EInvalidOp();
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

// Degrees to radians and back with the program's value of pi.
inline constexpr Extended kPi = 3.141592654L;
inline constexpr Extended kDegToRad = kPi / 180.0L;
inline constexpr Extended kRadToDeg = 180.0L / kPi;

}  // namespace trevolin
