// Text to number, as the user types numbers into the window: whole numbers and
// decimal numbers written with the locale's decimal separator.
#pragma once

#include <cstdint>
#include <string>

#include "Arithmetic.h"

namespace trevolin {

// Optional leading blanks, an optional sign and decimal digits, in the signed
// 32-bit range; anything else raises EConvertError::NotInteger.
std::int32_t StrToInt(const std::string& text);

// Optional blanks around an optional sign, digits with at most one decimal
// separator (at least one digit in all) and an optional exponent (e or E, an
// optional sign, digits). Anything else raises EConvertError::NotFloat. A number
// beyond the extended range raises EOverflow; one too small for it gives 0.
Extended StrToFloat(const std::string& text, char decimalSeparator);

// StrToFloat stored as a double: raises EOverflow beyond the double range.
double StrToDouble(const std::string& text, char decimalSeparator);

// The decimal text of a whole number.
std::string IntToStr(std::int32_t value);

}  // namespace trevolin
