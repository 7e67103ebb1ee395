#include "Arithmetic.h"

#include <cmath>
#include <limits>

#include "Errors.h"

namespace trevolin {

Extended Sqrt(Extended x) {
  if (x < 0.0L) throw EInvalidOp();
  return std::sqrt(x);
}

// Converting a value outside the 32-bit range is an invalid operation, as for the
// processor's own integer store.
static std::int32_t ToInt32(Extended whole) {
  constexpr Extended kLow = std::numeric_limits<std::int32_t>::min();
  constexpr Extended kHigh = std::numeric_limits<std::int32_t>::max();
  if (!(whole >= kLow && whole <= kHigh)) throw EInvalidOp();
  return static_cast<std::int32_t>(whole);
}

// rint rounds as nearbyint does in the one rounding mode the program uses, the
// nearest; it only sets the inexact flag, which nothing reads, where nearbyint
// saves and restores the whole floating-point environment around it.
std::int32_t Round(Extended x) { return ToInt32(std::rint(x)); }

std::int32_t Ceil(Extended x) { return ToInt32(std::ceil(x)); }

}  // namespace trevolin
