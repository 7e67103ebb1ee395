// The visit records of the cells: every time the deposit marks an agent's cell,
// the cell counts the visit and remembers who stood there and when. The measures
// of visits and of whose path an agent takes read them; the step never does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Calcer.h"

namespace trevolin {

// What one deposit's marks found.
struct TVisitTally {
  std::int64_t Visits = 0;       // marks made
  std::int64_t NewCells = 0;     // of them on a cell nobody had stood on
  std::int64_t Revisits = 0;     // the others
  std::int64_t RevisitGaps = 0;  // their steps since the cell's previous visit, summed
};

// Agent agent stands on cell during step step: the cell counts the visit (a
// count that would pass 2^32 - 1 stays there).
void MarkVisit(TCellList& cells, std::size_t cell, std::int32_t agent, std::int32_t step,
               TVisitTally& tally);

// Whose path a move lands on: the cell's last visitor seen from the agent that
// moved onto it.
enum class TPathKind { NewCell, OwnPath, OthersPath };
TPathKind PathOf(const TCellList& cells, std::size_t cell, std::int32_t agent);

}  // namespace trevolin
