// The series of a sweep: every run's samples in series.csv, and over the seeds of
// each combination, step by step, the mean of each measure with its spread and
// 95 % interval, in series-summary.csv and drawn in curves.png.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MeasureColumns.h"
#include "Statistics.h"
#include "SweepPlan.h"
#include "SweepRecords.h"

namespace trevolin {

// The measures of the series summed up over the seeds, in their columns' order.
const std::vector<const TMeasureColumn*>& SeriesMeasures();

// The runs of a combination at one sampled step: the seeds that reached it, and
// per measure, in SeriesMeasures() order, the estimate of its mean.
struct TStepEstimates {
  std::int32_t Step = 0;
  std::size_t Seeds = 0;
  std::vector<TMeanEstimate> Measures;
};

// By combination, the steps the plan samples (every Every-th and the last) that
// at least one of its runs reached, in order. A run contributes every sample of
// such a step it holds, whatever its status: one stopped early by an error only
// the steps it completed, and not the extra sample of its last completed step.
std::vector<std::vector<TStepEstimates>> EstimateSeries(const TSweepPlan& plan,
                                                        const TRunRecords& records);

std::string SeriesSummaryCsv(const TSweepPlan& plan,
                             const std::vector<std::vector<TStepEstimates>>& estimates);

// series-summary.csv and curves.png in dir, from the whole plan's runs; their
// names. Raises EFileError.
std::vector<std::string> WriteSeriesSummaries(const std::string& dir, const TSweepPlan& plan,
                                              const TRunRecords& records);

}  // namespace trevolin
