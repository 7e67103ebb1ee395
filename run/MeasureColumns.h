// The columns of a sample of a run's measures, named once: the series CSV, the
// sweep's tables and pictures, the window's charts and the Python module all take
// their names, titles and values from this table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Measures.h"

namespace trevolin {

// A measure's value in a sample: none (empty in a CSV), a count, a double or an
// extended field value.
using TMeasureValue = std::variant<std::monostate, std::int64_t, double, Extended>;

// How a measure is drawn: a share from 0 to 1, a plain number, or a field value
// that grows over hundreds of powers of ten.
enum class TMeasureScale { Share, Linear, Log };

struct TMeasureColumn {
  const char* Name;   // in the CSVs and in Python
  const char* Title;  // in the pictures and charts
  const char* Unit;
  TMeasureScale Scale;
  // Whether the sweep sums it up over the seeds (series-summary.csv, curves.png).
  bool Summed;
  TMeasureValue (*Read)(const TMeasures&);
};

// In the order of the series' columns, step first.
const std::vector<TMeasureColumn>& SampleColumns();
// The one named name; raises std::out_of_range for another name.
const TMeasureColumn& SampleColumn(std::string_view name);
// The series' header: every column's name.
std::string SampleHeader();

// The shortest text that reads back as exactly the value; empty for none.
std::string MeasureText(const TMeasureValue& value);
// The value as a double (rounded where it is an extended); none for none.
std::optional<double> MeasureNumber(const TMeasureValue& value);

}  // namespace trevolin
