// The comparison with the baseline: each combination with a steering mode beside
// the combination that differs only in --mode random, run by run with the same
// seeds, so that the seed-by-seed differences tell whether steering changes a
// measure.
#pragma once

#include <optional>
#include <string>

#include "SweepPlan.h"
#include "SweepRecords.h"

namespace trevolin {

// baseline.csv: a row per combination with a steering mode, the mean of its
// per-seed differences from the baseline (steering minus random) in the final
// visited fraction and the whole-run reuse share, their 95 % intervals and
// verdicts. None unless the plan holds --mode random and a steering mode.
std::optional<std::string> BaselineCsv(const TSweepPlan& plan, const TRunRecords& records);

}  // namespace trevolin
