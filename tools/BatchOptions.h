// The command line of trevolin-batch: its options with their defaults and
// checks, and the help text that lists them.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BatchHost.h"

namespace trevolin {

struct TBatchOptions {
  TBatchParameters Parameters;
  std::int32_t Steps = 1000;
  std::optional<std::uint64_t> Seed;  // none: from the clock
  std::string PngFile;                // empty: no picture
  std::int32_t Scale = 1;             // enlargement of every picture written
  std::string FramesDir;              // empty: no frames
  std::int32_t Every = 1;             // steps between two frames
  std::string CsvFile;                // empty: no record
  bool Help = false;
};

// A command line that cannot run; the message names the option and fits one line.
class EBadOption : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The options of args (the program's name left out). Each option takes its value
// as the next argument or after "=".
TBatchOptions ParseOptions(const std::vector<std::string>& args);

std::string HelpText();

}  // namespace trevolin
