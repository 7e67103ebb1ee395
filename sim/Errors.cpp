/*
 * Gives the simulation's errors their wording: conversion errors quote the text that failed, the
 * others carry a fixed message.
 */
#include "Errors.h"

namespace trevolin {

// Returns the error without raising it, so the caller must throw it; an empty text shows as ''.
EConvertError EConvertError::NotInteger(const std::string& text) {
  return EConvertError("'" + text + "' is not a valid integer value");
}

EConvertError EConvertError::NotFloat(const std::string& text) {
  return EConvertError("'" + text + "' is not a valid floating point value");
}

EInvalidOp::EInvalidOp() : ESimError("Invalid floating point operation") {}

EZeroDivide::EZeroDivide() : ESimError("Floating point division by zero") {}

EOverflow::EOverflow() : ESimError("Floating point overflow") {}

ERangeError::ERangeError() : ESimError("Range check error") {}

}  // namespace trevolin
