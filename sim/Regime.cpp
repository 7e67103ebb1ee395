/*
 * Names a run's regime by tests in a fixed order, where the first that holds decides; spread is
 * what remains when neither confinement nor shared trails is found.
 */
#include "Regime.h"

namespace trevolin {

namespace {

bool Confined(const TMeasures& m, std::int64_t agents) {
  // A missing motion measure counts as no trapped agents, leaving the distinct cells to decide.
  const std::int64_t trapped = m.Motion && m.Motion->Trapped ? *m.Motion->Trapped : 0;
  const bool keepsClose = m.IntervalSteps >= TRegimeRules::ConfinedGyrationSteps && m.Motion &&
                          m.Motion->MeanGyration <= TRegimeRules::ConfinedGyration;
  // Any one test is enough: for 10 agents, 5 trapped or at most 200 distinct cells.
  return static_cast<double>(trapped) >= TRegimeRules::TrappedAgentShare * static_cast<double>(agents) ||
         m.DistinctCells <= TRegimeRules::ConfinedCellsPerAgent * agents || keepsClose;
}

bool SharesTrails(const TMeasures& m, std::int64_t agents) {
  const std::optional<double> follow = m.FollowShare();
  // Without moves there is no share, hence no trails.
  if (!follow || *follow < TRegimeRules::FollowShare) return false;
  if (m.Trails.Largest < TRegimeRules::TrailCellsPerAgent * agents) return false;
  return m.Concentration && m.Concentration->TopShare >= TRegimeRules::TopShare;
}

}  // namespace

std::optional<TRegime> RegimeOf(const TMeasures& settled, std::int64_t agents, bool failed) {
  // Comes first so that a failed run is named even with no agents or a short interval.
  if (failed) return TRegime::Failed;
  if (agents <= 0 || settled.IntervalSteps < kTrappedLeastSteps) return std::nullopt;
  if (Confined(settled, agents)) return TRegime::Trapped;
  if (SharesTrails(settled, agents)) return TRegime::Trails;
  return TRegime::Spread;
}

std::string RegimeName(const std::optional<TRegime>& regime) {
  if (!regime) return {};
  switch (*regime) {
    case TRegime::Trapped:
      return "trapped";
    case TRegime::Trails:
      return "trails";
    case TRegime::Spread:
      return "spread";
    case TRegime::Failed:
      return "failed";
  }
  return {};
}

}  // namespace trevolin
