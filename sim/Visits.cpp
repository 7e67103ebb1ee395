/*
 * Updates a cell's visit record as an agent is marked on it, and tells from the last visitor whose
 * path a move lands on.
 */
#include "Visits.h"

#include <limits>

namespace trevolin {

void MarkVisit(TCellList& cells, std::size_t cell, std::int32_t agent, std::int32_t step,
               TVisitTally& tally) {
  cells.Visited()[cell] = 1;
  std::uint32_t& count = cells.VisitCounts()[cell];
  std::int32_t& lastStep = cells.LastVisitSteps()[cell];
  ++tally.Visits;
  if (count == 0) {
    ++tally.NewCells;
  } else {
    ++tally.Revisits;
    // Needs the previous step, so lastStep is overwritten only afterwards: 3 then 10 adds 7.
    tally.RevisitGaps += step - lastStep;
  }
  if (count < std::numeric_limits<std::uint32_t>::max()) ++count;
  cells.LastVisitors()[cell] = agent;
  lastStep = step;
}

TPathKind PathOf(const TCellList& cells, std::size_t cell, std::int32_t agent) {
  const std::int32_t last = cells.LastVisitors()[cell];
  if (last == kNoVisitor) return TPathKind::NewCell;
  return last == agent ? TPathKind::OwnPath : TPathKind::OthersPath;
}

}  // namespace trevolin
