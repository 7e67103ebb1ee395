// What the heat map shows of a sweep: one measure of runs.csv as the mean over
// each cell's completed runs, or one regime as the share of each cell's runs in
// it, over the first two varied parameters.
#pragma once

#include <string>
#include <vector>

#include "SweepPictures.h"
#include "SweepPlan.h"
#include "SweepRecords.h"

namespace trevolin {

// The regime whose share the heat map shows unless told otherwise.
inline const char* const kDefaultHeat = "trails";

// Every name --heat takes: the regimes, then the measures of runs.csv.
std::vector<std::string> HeatChoices();

// Raises EBadOption naming --heat and the choices unless name is one of them.
void CheckHeat(const std::string& name);

// The heat map of name over a plan with two or more varied parameters, from its
// runs: the cells, a title that names the measure, and a note of what each cell
// pools.
struct THeatPicture {
  THeatMeasure Measure;
  std::string Note;
};
THeatPicture HeatOf(const std::string& name, const TSweepPlan& plan, const TRunRecords& records);

}  // namespace trevolin
