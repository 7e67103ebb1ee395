/*
 * Prints a software extended number by turning its raw bits into text.
 */
#include "SoftExtended.h"

#include <ostream>

#include "ExtendedDecimal.h"

namespace trevolin {

std::ostream& operator<<(std::ostream& out, TSoftExtended x) {
  return out << ShortestExtendedText(x.ToBits(), false);
}

}  // namespace trevolin
