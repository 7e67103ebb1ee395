/*
 * Averages the sampled measures of a sweep over the seeds of each combination, step by step, and
 * writes them as a table and as curves. WriteSeriesSummaries drives the work: EstimateSeries
 * gathers the records' rows through CombinationValues and estimates the means, and both
 * SeriesSummaryCsv and Curves read that one result. Its outer list is indexed by combination and
 * each step's measures by their place in SeriesMeasures(), an order that has to hold from reading
 * to drawing.
 */
#include "SweepSeries.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "CsvRecord.h"
#include "FileError.h"
#include "OutputFile.h"
#include "PngWriter.h"
#include "SweepPictures.h"

namespace trevolin {

namespace {

// The columns of a series.csv row: the run, then the sample's.
std::vector<std::string> SeriesColumns() {
  // Uses the same header text as SeriesCsv, so a column's place here is its place in a record's
  // sample row.
  return CsvFields("run," + SampleHeader());
}

// The name must be one of the columns; any other gives the number of columns, which is no valid
// place.
std::size_t ColumnIndex(const std::string& name) {
  const std::vector<std::string> columns = SeriesColumns();
  return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                  columns.begin());
}

// Whether the plan samples step of a run of steps steps.
bool SampledStep(std::int32_t step, std::int32_t steps, std::int32_t every) {
  // Here steps is the planned length. With 25 steps and every at 10, steps 10, 20 and 25 count; a
  // run that failed after 17 also holds a sample for 17, which is dropped. The value of every must
  // not be 0.
  return step % every == 0 || step == steps;
}

// The values of every measure at every sampled step of a combination's runs.
struct TStepValues {
  // Counts the sample rows at this step, even where a measure has no value in them.
  std::size_t Seeds = 0;
  // By place in SeriesMeasures(); a list may be shorter than Seeds.
  std::vector<std::vector<double>> Measures;
};

// The map is ordered by step, which puts the table's rows and the curves' points in step order
// without sorting.
std::map<std::int32_t, TStepValues> CombinationValues(const TSweepPlan& plan,
                                                      const TRunRecords& records,
                                                      std::int64_t combination) {
  const std::vector<const TMeasureColumn*>& measures = SeriesMeasures();
  std::vector<std::size_t> columns;
  for (const TMeasureColumn* measure : measures) columns.push_back(ColumnIndex(measure->Name));
  const std::size_t stepColumn = ColumnIndex("step");
  const std::size_t width = SeriesColumns().size();
  // The runs of a combination differ only in their seed, so the first one's planned length holds
  // for all of them.
  const std::int32_t steps = plan.RunSettings(plan.Run(combination, 0)).Steps;
  std::map<std::int32_t, TStepValues> values;
  for (std::int32_t seed = 0; seed < plan.SeedsPerCombination(); ++seed) {
    const auto found = records.find(plan.Run(combination, seed));
    if (found == records.end()) continue;
    for (const std::string& row : found->second.Series) {
      const std::vector<std::string> fields = CsvFields(row);
      // The width is tested before the step is read, so that each column's place exists in the
      // row.
      const std::optional<double> step = fields.size() == width ? NumberField(fields[stepColumn])
                                                                : std::nullopt;
      if (!step) throw EFileError("a sample's row is not whole: '" + row + "'");
      if (!SampledStep(static_cast<std::int32_t>(*step), steps, plan.Every())) continue;
      TStepValues& at = values[static_cast<std::int32_t>(*step)];
      // Makes the empty lists when a step is first met; for later seeds the size is already right
      // and the values stay.
      at.Measures.resize(measures.size());
      ++at.Seeds;
      for (std::size_t m = 0; m < measures.size(); ++m) {
        const std::optional<double> value = NumberField(fields[columns[m]]);
        // An empty field adds nothing, so it does not pull the mean towards 0.
        if (value) at.Measures[m].push_back(*value);
      }
    }
  }
  return values;
}

// The curves of every measure: by combination, the mean and its interval per step.
std::vector<TCurveMeasure> Curves(const std::vector<std::vector<TStepEstimates>>& estimates) {
  std::vector<TCurveMeasure> curves;
  for (std::size_t m = 0; m < SeriesMeasures().size(); ++m) {
    const TMeasureColumn& measure = *SeriesMeasures()[m];
    TCurveMeasure curve{measure.Title, measure.Unit, measure.Scale, {}};
    for (const std::vector<TStepEstimates>& combination : estimates) {
      std::vector<TCurvePoint> points;
      for (const TStepEstimates& step : combination) {
        const TMeanEstimate& estimate = step.Measures[m];
        // A step without a mean leaves out its point instead of drawing one at 0.
        if (estimate.Mean) points.push_back({step.Step, *estimate.Mean, estimate.Low, estimate.High});
      }
      // Added even without points, so that a curve's place still tells its combination.
      curve.Curves.push_back(points);
    }
    curves.push_back(curve);
  }
  return curves;
}

// The last step of the plan's longest runs, where the curves' step axis ends.
std::int32_t LastStep(const TSweepPlan& plan) {
  // Planned lengths are used rather than completed steps, so runs that are missing or stopped
  // early do not shorten the axis.
  std::int32_t last = 0;
  for (std::int64_t combination = 0; combination < plan.Combinations(); ++combination) {
    last = std::max(last, plan.RunSettings(plan.Run(combination, 0)).Steps);
  }
  return last;
}

}  // namespace

const std::vector<const TMeasureColumn*>& SeriesMeasures() {
  static const std::vector<const TMeasureColumn*> measures = [] {
    std::vector<const TMeasureColumn*> summed;
    for (const TMeasureColumn& column : SampleColumns()) {
      // The loop variable must stay a reference: the pointer is kept for the whole program and has
      // to lead into the list of SampleColumns(), not to a copy.
      if (column.Summed) summed.push_back(&column);
    }
    return summed;
  }();
  return measures;
}

std::vector<std::vector<TStepEstimates>> EstimateSeries(const TSweepPlan& plan,
                                                        const TRunRecords& records) {
  std::vector<std::vector<TStepEstimates>> estimates;
  for (std::int64_t combination = 0; combination < plan.Combinations(); ++combination) {
    std::vector<TStepEstimates> steps;
    for (const auto& [step, values] : CombinationValues(plan, records, combination)) {
      TStepEstimates estimate{step, values.Seeds, {}};
      for (const std::vector<double>& measure : values.Measures) {
        estimate.Measures.push_back(EstimateMean(measure));
      }
      steps.push_back(estimate);
    }
    // A combination without samples adds an empty list, which keeps the index equal to the
    // combination's number.
    estimates.push_back(steps);
  }
  return estimates;
}

std::string SeriesSummaryCsv(const TSweepPlan& plan,
                             const std::vector<std::vector<TStepEstimates>>& estimates) {
  std::string text;
  for (const TRunOption& option : RunOptions()) text += ColumnName(option) + ",";
  text += "step,seeds";
  for (const TMeasureColumn* measure : SeriesMeasures()) {
    const std::string name = measure->Name;
    text += "," + name + "_mean," + name + "_sd," + name + "_se," + name + "_ci_low," + name +
            "_ci_high";
  }
  text += "\n";
  for (std::size_t combination = 0; combination < estimates.size(); ++combination) {
    // The parameters are the same for each step of a combination, so their text is made once and
    // repeated on its rows.
    std::string parameters;
    for (const std::string& parameter : plan.Parameters(static_cast<std::int64_t>(combination))) {
      parameters += CsvField(parameter) + ",";
    }
    // A combination with no sampled steps gets no row here, whereas SummaryCsv gives it one.
    for (const TStepEstimates& step : estimates[combination]) {
      text += parameters + std::to_string(step.Step) + "," + std::to_string(step.Seeds);
      for (const TMeanEstimate& estimate : step.Measures) {
        // These five fields must follow the order of the names in the header above.
        text += "," + StatisticText(estimate.Mean) + "," + StatisticText(estimate.Sd) + "," +
                StatisticText(estimate.Se) + "," + StatisticText(estimate.Low) + "," +
                StatisticText(estimate.High);
      }
      text += "\n";
    }
  }
  return text;
}

std::vector<std::string> WriteSeriesSummaries(const std::string& dir, const TSweepPlan& plan,
                                              const TRunRecords& records) {
  const std::filesystem::path folder(dir);
  // Estimated once for both files, so the table and the picture rest on the same numbers.
  const std::vector<std::vector<TStepEstimates>> estimates = EstimateSeries(plan, records);
  WriteWholeFile((folder / "series-summary.csv").string(), SeriesSummaryCsv(plan, estimates),
                 TPlacement::Durable);
  WritePng((folder / "curves.png").string(),
           MakeCurves(plan.Varied(), Curves(estimates), LastStep(plan)), TPlacement::Durable);
  // Names relative to dir, returned only after both files are written.
  return {"series-summary.csv", "curves.png"};
}

}  // namespace trevolin
