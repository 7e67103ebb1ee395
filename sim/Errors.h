// The errors a world operation can raise. Each carries the message the user sees;
// an error stops the operation where it arises and leaves what was done before.
#pragma once

#include <stdexcept>
#include <string>

namespace trevolin {

class ESimError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A parameter text that does not convert to a number.
class EConvertError : public ESimError {
 public:
  using ESimError::ESimError;
  static EConvertError NotInteger(const std::string& text);
  static EConvertError NotFloat(const std::string& text);
};

// 0/0, the root of a negative number, a whole number out of range.
class EInvalidOp : public ESimError {
 public:
  EInvalidOp();
};

class EZeroDivide : public ESimError {
 public:
  EZeroDivide();
};

// A result beyond the range of the double it is stored in.
class EOverflow : public ESimError {
 public:
  EOverflow();
};

// A grid with no column or no row.
class ERangeError : public ESimError {
 public:
  ERangeError();
};

}  // namespace trevolin
