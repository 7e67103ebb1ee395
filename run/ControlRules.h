// What the window's controls do to what the user types, and the captions they
// show, in one place for every front end with those controls (the window and
// the page in a browser): the same texts accepted, corrected and refused, with
// the same messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace trevolin {

// The largest cell size the cell-size field keeps.
inline constexpr std::int32_t kCellSizeMax = 10;
// The two bars' range, in whole degrees from 0.
inline constexpr std::int32_t kDegreesMax = 180;

// The caption beside a bar at position: "157 Grad".
std::string GradCaption(std::int32_t position);

// What the cell-size field holds after text is typed into it: a size above the
// largest becomes the largest, one of 0 or less becomes 1, any other stays (none).
// Raises EConvertError for text that is not a whole number.
std::optional<std::string> CorrectedCellSizeText(const std::string& text);

// What a decimal field holds after it is emptied: 0 (none: text stays).
std::optional<std::string> CorrectedDecimalText(const std::string& text);

// Refuses a setup with more agents than a world takes. A text that is not a
// number is left to the setup, which reports it where it reads the count.
void CheckAgentCount(const std::string& text);

}  // namespace trevolin
