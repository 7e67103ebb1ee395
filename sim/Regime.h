// What a run's agents ended up doing, told from the measures of its settled
// interval by a few rules, confinement first: agents that huddle or circle on a
// few cells also land on each other's cells nearly every move, so sharing alone
// does not make a trail.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Measures.h"

namespace trevolin {

enum class TRegime {
  Trapped,  // most agents confined to a few cells
  Trails,   // agents share a network of paths: they follow one another onto cells
            // that others followed onto too, and their visits gather there
  Spread,   // neither: the agents roam, as random walkers do
  Failed,   // a step failed
};

// Every regime, in the order the tables list them.
inline constexpr std::array<TRegime, 4> kRegimes = {TRegime::Trapped, TRegime::Trails,
                                                    TRegime::Spread, TRegime::Failed};

// Thresholds of the rules, named so that the README and the tests say the same.
struct TRegimeRules {
  // Trapped: at least this share of the agents within kTrappedRadius...
  static constexpr double TrappedAgentShare = 0.5;
  // ...or the interval's distinct cells at most this many per agent: a 3 x 3
  // block is 9 cells, a small loop some 20; random walkers reach some 35 in 50
  // steps.
  static constexpr std::int64_t ConfinedCellsPerAgent = 20;
  // ...or, over an interval of at least ConfinedGyrationSteps steps, the agents'
  // mean radius of gyration at most this many cells: they keep to knots and
  // small loops, where a random walker strays some 7 cells in 200 steps.
  static constexpr double ConfinedGyration = 5.0;
  static constexpr std::int32_t ConfinedGyrationSteps = 200;
  // Trails: at least this share of the moves follows another agent...
  static constexpr double FollowShare = 0.5;
  // ...onto trail cells of which the largest group has at least this many cells
  // per agent...
  static constexpr std::int64_t TrailCellsPerAgent = 3;
  // ...and the busiest 1 % of the cells hold at least this share of the visits.
  // Random walkers that have roamed long enough to share cells spread their
  // visits nearly evenly: their busiest 1 % hold some 5 %.
  static constexpr double TopShare = 0.25;
};

// The regime of a run from the measures of its settled interval; none where no
// rule can tell: no agents, or an interval shorter than kTrappedLeastSteps.
std::optional<TRegime> RegimeOf(const TMeasures& settled, std::int64_t agents, bool failed);

// "trapped", "trails", "spread", "failed"; empty for none.
std::string RegimeName(const std::optional<TRegime>& regime);

}  // namespace trevolin
