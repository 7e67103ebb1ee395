/*
 * Switches the override cursor around each step by one test, LooksSlow; AfterStep updates
 * LastStepSlow first, so its answer already concerns the step to come.
 */
#include "BusyCursor.h"

#include <QApplication>

#include "World.h"

namespace trevolin {

void TBusyCursor::BeforeStep(const TWorld& world) {
  if (LooksSlow(world)) Show(true);
}

void TBusyCursor::AfterStep(const TWorld& world, std::chrono::milliseconds took, bool running) {
  LastStepSlow = took >= SlowStep;
  if (!running || !LooksSlow(world)) Show(false);
}

bool TBusyCursor::LooksSlow(const TWorld& world) const {
  const auto cells = static_cast<std::int64_t>(world.Cells.Count());
  const auto agents = static_cast<std::int64_t>(world.Agents.size());
  return LastStepSlow || cells * agents >= SlowWorld;
}

void TBusyCursor::Show(bool busy) {
  // Qt stacks override cursors, so each one set needs exactly one restore.
  if (busy == Shown) return;
  Shown = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace trevolin
