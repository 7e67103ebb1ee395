/*
 * Holds one table that ties the name of each column to a function reading its value from a sample,
 * and turns such values into text or numbers. A caller walks SampleColumns or finds one entry with
 * SampleColumn, calls its Read on a TMeasures and hands the result to MeasureText or
 * MeasureNumber. A measure the sample lacks travels as the empty first alternative of
 * TMeasureValue, so it comes out as an empty string or as none and cannot be mistaken for a
 * measured 0. The table is the only state kept here, and it is constant once built.
 */
#include "MeasureColumns.h"

#include <algorithm>
#include <stdexcept>

#include "CsvRecord.h"

namespace trevolin {

namespace {

// Carries an absent number over as std::monostate, the variant's first alternative, which is what
// {} makes. The columns read through here may have no value in a sample, and a 0 in its place
// would look like a measurement.
TMeasureValue Value(const std::optional<double>& x) {
  if (!x) return {};
  return *x;
}

// A part of an optional whole: none without the whole.
template <class TWhole, class TPart>
TMeasureValue PartOf(const std::optional<TWhole>& whole, TPart TWhole::*part) {
  if (!whole) return {};
  // The alternative is named outright instead of being left to the variant's converting
  // constructor: an Extended part stays Extended, and a part of another type is stored as a
  // double, even an integer one.
  return TMeasureValue(std::in_place_type<std::conditional_t<std::is_same_v<TPart, Extended>,
                                                             Extended, double>>,
                       (*whole).*part);
}

// Two things can be missing here, the motion as a whole and the trapped count within it, and
// either gives none. PartOf checks only the whole, so this column has a reader of its own.
TMeasureValue Trapped(const TMeasures& m) {
  if (!m.Motion || !m.Motion->Trapped) return {};
  return *m.Motion->Trapped;
}

// The range is computed by a call, and PartOf takes only a pointer to a data member, so the check
// for a missing field is repeated here.
TMeasureValue FieldRange(const TMeasures& m) {
  if (!m.Field) return {};
  return m.Field->Range();
}

// The contrast may be missing even where the field is there, so the field is checked first and
// Value then passes on the contrast's own absence.
TMeasureValue FieldContrast(const TMeasures& m) {
  if (!m.Field) return {};
  return Value(m.Field->Contrast);
}

using S = TMeasureScale;

}  // namespace

// The table is built on the first call, which the language makes safe between threads, and lives
// to the end of the program, so references to it and to its entries stay valid. The order of the
// entries is the order of the names in SampleHeader: moving or inserting one shifts the columns of
// the series.
const std::vector<TMeasureColumn>& SampleColumns() {
  // Each entry gives name, title, unit, scale, Summed and reader, in the order of TMeasureColumn's
  // fields; the bool is Summed. The readers capture nothing, which lets them become plain function
  // pointers. Step and IntervalSteps are widened to std::int64_t by hand so that they land in the
  // variant's count alternative, and the braces would refuse a narrowing conversion.
  static const std::vector<TMeasureColumn> columns = {
      {"step", "step", "steps", S::Linear, false,
       [](const TMeasures& m) { return TMeasureValue(std::int64_t{m.Step}); }},
      {"visited_cells", "visited cells", "cells", S::Linear, false,
       [](const TMeasures& m) { return TMeasureValue(m.VisitedCells); }},
      {"visited_fraction", "visited fraction", "share of cells", S::Share, true,
       [](const TMeasures& m) { return TMeasureValue(m.VisitedFraction); }},
      {"agent_steps", "moves since the previous sample", "moves", S::Linear, false,
       [](const TMeasures& m) { return TMeasureValue(m.AgentSteps); }},
      {"onto_visited", "moves onto visited cells since the previous sample", "moves", S::Linear,
       false, [](const TMeasures& m) { return TMeasureValue(m.OntoVisited); }},
      {"reuse_share", "reuse share since the previous sample: moves onto visited cells",
       "share of moves", S::Share, true, [](const TMeasures& m) { return Value(m.ReuseShare()); }},
      {"run_reuse_share", "reuse share over the run so far: moves onto visited cells",
       "share of moves", S::Share, true,
       [](const TMeasures& m) { return Value(m.RunReuseShare()); }},
      {"random_turns", "random turns since the previous sample", "moves", S::Linear, true,
       [](const TMeasures& m) { return TMeasureValue(m.RandomTurns); }},
      {"run_random_turns", "random turns over the run so far", "moves", S::Linear, false,
       [](const TMeasures& m) { return TMeasureValue(m.RunRandomTurns); }},
      {"field_spread", "the model's spread, GlobalMax - GlobalMin", "field units", S::Log, true,
       [](const TMeasures& m) { return TMeasureValue(m.FieldSpread()); }},
      {"interval_steps", "steps since the previous sample", "steps", S::Linear, false,
       [](const TMeasures& m) { return TMeasureValue(std::int64_t{m.IntervalSteps}); }},
      {"follows_others", "moves onto a cell another agent left last", "moves", S::Linear, false,
       [](const TMeasures& m) { return TMeasureValue(m.FollowsOthers); }},
      {"follow_share", "following others since the previous sample", "share of moves", S::Share,
       true, [](const TMeasures& m) { return Value(m.FollowShare()); }},
      {"run_follow_share", "following others over the run so far", "share of moves", S::Share,
       false, [](const TMeasures& m) { return Value(m.RunFollowShare()); }},
      {"returns_own", "moves back onto the agent's own path", "moves", S::Linear, false,
       [](const TMeasures& m) { return TMeasureValue(m.ReturnsOwn); }},
      {"own_share", "returns to the own path since the previous sample", "share of moves",
       S::Share, true, [](const TMeasures& m) { return Value(m.OwnShare()); }},
      {"run_own_share", "returns to the own path over the run so far", "share of moves", S::Share,
       false, [](const TMeasures& m) { return Value(m.RunOwnShare()); }},
      {"distinct_cells", "cells visited since the previous sample", "cells", S::Linear, true,
       [](const TMeasures& m) { return TMeasureValue(m.DistinctCells); }},
      {"revisit_time", "mean steps between two visits to a cell", "steps", S::Linear, false,
       [](const TMeasures& m) { return Value(m.RevisitTime()); }},
      {"run_revisit_time", "mean steps between two visits to a cell, over the run", "steps",
       S::Linear, false, [](const TMeasures& m) { return Value(m.RunRevisitTime()); }},
      {"visits_gini", "Gini coefficient of the visits since the previous sample", "0..1",
       S::Share, true,
       [](const TMeasures& m) { return PartOf(m.Concentration, &TConcentration::Gini); }},
      {"effective_cells", "effective number of cells visited since the previous sample", "cells",
       S::Linear, true,
       [](const TMeasures& m) {
         // The same member is read for run_effective_cells from RunConcentration. The two wholes
         // are separate optionals, so one may be missing and leave its own columns empty while the
         // other's are filled.
         return PartOf(m.Concentration, &TConcentration::EffectiveCells);
       }},
      {"top_share", "share of the visits on the busiest 1 % of cells", "share of visits",
       S::Share, true,
       [](const TMeasures& m) { return PartOf(m.Concentration, &TConcentration::TopShare); }},
      {"run_visits_gini", "Gini coefficient of the run's visits", "0..1", S::Share, false,
       [](const TMeasures& m) { return PartOf(m.RunConcentration, &TConcentration::Gini); }},
      {"run_effective_cells", "effective number of cells visited over the run", "cells",
       S::Linear, false,
       [](const TMeasures& m) {
         return PartOf(m.RunConcentration, &TConcentration::EffectiveCells);
       }},
      {"run_top_share", "share of the run's visits on the busiest 1 % of cells",
       "share of visits", S::Share, false,
       [](const TMeasures& m) { return PartOf(m.RunConcentration, &TConcentration::TopShare); }},
      {"gyration_mean", "agents' radius of gyration since the previous sample, mean", "cells",
       S::Linear, true,
       [](const TMeasures& m) { return PartOf(m.Motion, &TMotion::MeanGyration); }},
      {"gyration_least", "agents' radius of gyration, least", "cells", S::Linear, false,
       [](const TMeasures& m) { return PartOf(m.Motion, &TMotion::LeastGyration); }},
      {"displacement_mean", "agents' net displacement since the previous sample, mean", "cells",
       S::Linear, false,
       [](const TMeasures& m) { return PartOf(m.Motion, &TMotion::MeanDisplacement); }},
      {"displacement_least", "agents' net displacement, least", "cells", S::Linear, false,
       [](const TMeasures& m) { return PartOf(m.Motion, &TMotion::LeastDisplacement); }},
      {"msd", "mean squared displacement since the previous sample", "cells squared", S::Linear,
       false,
       [](const TMeasures& m) { return PartOf(m.Motion, &TMotion::MeanSquaredDisplacement); }},
      {"trapped_agents", "trapped agents: radius of gyration within 1.5 cells", "agents",
       S::Linear, true, &Trapped},
      {"trail_cells", "trail cells: followed onto often since the previous sample", "cells",
       S::Linear, true, [](const TMeasures& m) { return TMeasureValue(m.Trails.Cells); }},
      {"trail_groups", "connected groups of trail cells", "groups", S::Linear, false,
       [](const TMeasures& m) { return TMeasureValue(m.Trails.Groups); }},
      {"trail_largest", "cells of the largest group of trail cells", "cells", S::Linear, true,
       [](const TMeasures& m) { return TMeasureValue(m.Trails.Largest); }},
      {"field_low", "the field's lowest value", "field units", S::Log, false,
       [](const TMeasures& m) { return PartOf(m.Field, &TFieldShape::Low); }},
      {"field_high", "the field's highest value", "field units", S::Log, false,
       [](const TMeasures& m) { return PartOf(m.Field, &TFieldShape::High); }},
      {"field_range", "the field's range, highest - lowest", "field units", S::Log, true,
       &FieldRange},
      {"field_contrast", "the field's contrast: standard deviation / mean", "ratio", S::Linear,
       true, &FieldContrast},
  };
  return columns;
}

// Searches the table from the front and compares the text of the names, case included. The
// reference points into the static table, so a caller may keep it.
const TMeasureColumn& SampleColumn(std::string_view name) {
  const std::vector<TMeasureColumn>& columns = SampleColumns();
  const auto found = std::find_if(columns.begin(), columns.end(),
                                  [name](const TMeasureColumn& c) { return c.Name == name; });
  // The name is copied into a std::string because a string_view cannot be joined to a literal with
  // +.
  if (found == columns.end()) throw std::out_of_range("no measure " + std::string(name));
  return *found;
}

// Joins the names with commas and adds no line end: the result starts
// "step,visited_cells,visited_fraction". Nothing is quoted, so a column's Name must hold no comma
// or quote; titles may, as they do not appear here.
std::string SampleHeader() {
  std::string header;
  for (const TMeasureColumn& column : SampleColumns()) {
    // An empty header marks the first column, which works because the first name, "step", is not
    // empty.
    if (!header.empty()) header += ',';
    header += column.Name;
  }
  return header;
}

std::string MeasureText(const TMeasureValue& value) {
  return std::visit(
      [](const auto& x) -> std::string {
        // The choice is made at compile time for each alternative, so ExactText is not
        // instantiated for std::monostate. A type added to TMeasureValue needs an ExactText that
        // takes it and, for MeasureNumber, a conversion to double.
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::monostate>) {
          return {};
        } else {
          return ExactText(x);
        }
      },
      value);
}

std::optional<double> MeasureNumber(const TMeasureValue& value) {
  return std::visit(
      [](const auto& x) -> std::optional<double> {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::monostate>) {
          return std::nullopt;
        } else {
          // A count above 2^53 may be rounded as well: 9007199254740993 becomes 9007199254740992.
          // Where the exact value matters, MeasureText is the one to use.
          return static_cast<double>(x);
        }
      },
      value);
}

}  // namespace trevolin
