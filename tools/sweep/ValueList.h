// The values a sweep gives one run option: a comma list, or for numbers a range
// FROM:TO:STEP with its end included. Each value is checked as the option checks
// it and becomes the text its runs receive and its rows show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BatchOptions.h"

namespace trevolin {

// No plan runs more often, nor does one option take more values.
inline constexpr std::int64_t kMaxRuns = 1000000;

// The values text gives option, in their order; raises EBadOption naming it.
std::vector<std::string> ExpandValues(const TRunOption& option, const std::string& text);

// The shortest text the program reads back as exactly x.
std::string ShortestText(double x);

}  // namespace trevolin
