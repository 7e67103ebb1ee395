// Decimal text to the 80-bit extended format and back, in integer code: the soft
// kind of Extended reads and writes the very numbers the x87 kind does through
// glibc's strtold and libstdc++'s to_chars on x86-64.
#pragma once

#include <string>
#include <string_view>

#include "ExtendedBits.h"

namespace trevolin {

// The value of a canonical decimal text: an optional sign, digits with at most
// one '.', at least one digit in all, and an optional exponent (e or E, an
// optional sign, digits); nothing else, no blanks. Rounded once to the nearest
// extended number, ties to even, subnormal numbers included. Beyond the extended
// range it is an infinity of the text's sign, below half the least subnormal
// number a zero of that sign. Any other text gives the default NaN.
TExtendedBits ExtendedFromDecimal(std::string_view canonical);

// The shortest text that reads back as exactly x: fixed or scientific notation,
// whichever is shorter (fixed on a tie), or always scientific ("1.5e+07") when
// scientific is set; character for character what to_chars writes for the x87
// long double.
std::string ShortestExtendedText(TExtendedBits x, bool scientific);

}  // namespace trevolin
