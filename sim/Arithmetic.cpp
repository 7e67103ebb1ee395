#include "Arithmetic.h"

#include <limits>

#include "Errors.h"

namespace trevolin {

Extended Sqrt(Extended x) {
  if (x < 0.0) throw EInvalidOp();
  return SquareRootOf(x);
}

// Converting a value outside the 32-bit range is an invalid operation, as for the
// processor's own integer store.
static std::int32_t ToInt32(Extended whole) {
  constexpr Extended kLow = std::numeric_limits<std::int32_t>::min();
  constexpr Extended kHigh = std::numeric_limits<std::int32_t>::max();
  if (!(whole >= kLow && whole <= kHigh)) throw EInvalidOp();
  return WholeToInt32(whole);
}

std::int32_t Round(Extended x) { return ToInt32(NearestWhole(x)); }

std::int32_t Ceil(Extended x) { return ToInt32(WholeAbove(x)); }

}  // namespace trevolin
