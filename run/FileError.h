// The error of an output file that could not be written: the record or a
// picture of a run. The message names the file.
#pragma once

#include <stdexcept>

namespace trevolin {

class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace trevolin
