/*
 * Formats a double with to_chars, independent of the locale.
 */
#include <charconv>

#include "CsvRecord.h"

namespace trevolin {

std::string ShortestDoubleText(double x, bool scientific) {
  char text[64];
  const auto result = scientific
                          ? std::to_chars(text, text + sizeof text, x, std::chars_format::scientific)
                          : std::to_chars(text, text + sizeof text, x);
  // to_chars writes no terminating null, so result.ptr marks the end.
  return std::string(text, result.ptr);
}

}  // namespace trevolin
