// The measures of a run in CSV: the per-step record, a row per completed step,
// and the series, a row per sample. Every number is written exactly.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

#include "Arithmetic.h"
#if TREVOLIN_SOFT_EXTENDED
#include "ExtendedDecimal.h"
#endif
#include "Measures.h"
#include "OutputFile.h"

namespace trevolin {

// A CSV file of a run's rows under its header.
class TCsvRecord {
 public:
  // Creates path and writes header; raises EFileError.
  TCsvRecord(const std::string& path, TPlacement placement, const std::string& header);
  // One row, without its line end; raises EFileError.
  void Add(const std::string& row);
  // Writes the rows still buffered and closes the file; raises EFileError.
  void Close();

 private:
  TOutputFile File;
};

// The per-step record: the step's field extremes, the visited cells, and what the
// step's move phase did.
constexpr const char* kStepHeader =
    "step,GlobalMin,GlobalMax,visited_cells,visited_fraction,random_turns,onto_visited,"
    "follows_others,returns_own";
// The row of measures sampled after a single step, so that its interval is that step.
std::string StepRow(const TMeasures& measures);

// The series: the measures sampled every K steps, the counts and shares over the
// interval since the previous sample, the run_ ones over the run so far; the
// columns of SampleColumns().
std::string SampleRow(const TMeasures& measures);

// The shortest text that reads back as exactly x, whatever the locale. A
// floating-point value from 2^53 on, where every value is whole, takes an
// exponent: written as digits alone it would pass for an integer, and a reader
// such as pandas takes one beyond 2^63 as text.
inline constexpr double kAllWholeFrom = 9007199254740992.0;  // 2^53

// A double's shortest text in fixed or scientific notation, whichever is shorter
// (fixed on a tie), or always scientific when scientific is set: what to_chars
// writes. The browser's C++ library has no to_chars for doubles, so its build
// takes the same digits from JavaScript (web/).
std::string ShortestDoubleText(double x, bool scientific);

template <class T>
std::string ExactText(T x) {
  if constexpr (std::is_same_v<T, double>) {
    return ShortestDoubleText(x, !(std::fabs(x) < kAllWholeFrom));
  } else {
    char text[64];
    if constexpr (std::is_floating_point_v<T>) {
      if (!(std::fabs(x) < kAllWholeFrom)) {
        const auto result =
            std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
        return std::string(text, result.ptr);
      }
    }
    const auto result = std::to_chars(text, text + sizeof text, x);
    return std::string(text, result.ptr);
  }
}

#if TREVOLIN_SOFT_EXTENDED
// The soft Extended's text, character for character what to_chars writes of the
// same number in the x87 kind.
inline std::string ExactText(Extended x) {
  return ShortestExtendedText(BitsOf(x), !(Abs(x) < kAllWholeFrom));
}
#endif

// An empty field for none.
std::string ExactText(const std::optional<double>& x);

}  // namespace trevolin
