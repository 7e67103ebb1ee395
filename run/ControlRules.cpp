/*
 * Checks and corrects typed text, returning a replacement or none when the text can stay, and
 * raising an error when there are too many agents.
 */
#include "ControlRules.h"

#include <stdexcept>

#include "BatchHost.h"
#include "Errors.h"
#include "NumberConversion.h"

namespace trevolin {

std::string GradCaption(std::int32_t position) { return std::to_string(position) + " Grad"; }

std::optional<std::string> CorrectedCellSizeText(const std::string& text) {
  const std::int32_t size = StrToInt(text);
  // Typing 25 gives "10", -3 gives "1", and 7 gives none.
  if (size > kCellSizeMax) return IntToStr(kCellSizeMax);
  if (size <= 0) return "1";
  return std::nullopt;
}

std::optional<std::string> CorrectedDecimalText(const std::string& text) {
  if (text.empty()) return "0";
  return std::nullopt;
}

void CheckAgentCount(const std::string& text) {
  // Only the conversion is inside the try, so the error for too many agents still reaches the
  // caller.
  std::int32_t count = 0;
  try {
    count = StrToInt(text);
  } catch (const EConvertError&) {
    return;
  }
  if (count > kMaxAgents) {
    throw std::runtime_error("Too many agents: a world takes at most " + IntToStr(kMaxAgents) +
                             ", not " + IntToStr(count));
  }
}

}  // namespace trevolin
