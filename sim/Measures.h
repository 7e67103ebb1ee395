// The measures users read of a run, defined once: how much of the grid the agents
// have visited, how often they step onto their own trails, how often they turn at
// random, and how far the field spreads. The tools' tables, the window's charts
// and the Python module all take them from here.
#pragma once

#include <cstdint>
#include <optional>

#include "Arithmetic.h"

namespace trevolin {

class TWorld;

// The measures of a run after a completed step. The counts of the move phase are
// over an interval, the steps since the previous sample, and over the whole run.
struct TMeasures {
  std::int32_t Step = 0;           // completed steps since the setup
  std::int64_t VisitedCells = 0;   // cells an agent has stood on
  double VisitedFraction = 0.0;    // of all cells
  std::int64_t AgentSteps = 0;     // moves of all agents in the interval
  std::int64_t OntoVisited = 0;    // of them onto a cell already visited
  std::int64_t RandomTurns = 0;    // of them turned at random: the sensed sum was too weak
  std::int64_t RunAgentSteps = 0;  // the same three over the whole run
  std::int64_t RunOntoVisited = 0;
  std::int64_t RunRandomTurns = 0;
  Extended GlobalMin = 0.0L;  // the step's field extremes
  Extended GlobalMax = 0.0L;

  // Moves onto visited cells per move, in the interval and over the run; none
  // while no agent has moved.
  std::optional<double> ReuseShare() const { return Share(OntoVisited, AgentSteps); }
  std::optional<double> RunReuseShare() const { return Share(RunOntoVisited, RunAgentSteps); }
  // GlobalMax - GlobalMin, exact in extended precision.
  Extended FieldSpread() const { return GlobalMax - GlobalMin; }

  static std::optional<double> Share(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return std::nullopt;
    return static_cast<double>(part) / static_cast<double>(whole);
  }
};

// Follows one run from its setup: counts every completed step's move phase and
// takes samples of the measures.
class TMeasureRecorder {
 public:
  // After every completed step of world, in order.
  void CountStep(const TWorld& world);
  // The measures after the last completed step; the next interval starts here.
  TMeasures Sample(const TWorld& world);
  // The same, with the world's part (step, visited cells, extremes) taken from
  // after, a sample of the same run after its last counted step: for a run whose
  // world a failed step has changed since.
  TMeasures Sample(const TMeasures& after);
  // Forgets the run, for a new setup.
  void Reset() { *this = {}; }

 private:
  TMeasures Counts;  // the move counts so far, of the interval and the run
};

// Cells of world an agent has stood on.
std::int64_t VisitedCells(const TWorld& world);

}  // namespace trevolin
