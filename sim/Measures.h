// The measures users read of a run, defined once: how much of the grid the agents
// have visited, whose path each move lands on, how the visits concentrate, how far
// the agents roam, which cells form shared trails, and the field's own range.
// The tools' tables, the window's charts and the Python module all take them
// from here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Arithmetic.h"
#include "Calcer.h"
#include "VisitMeasures.h"
#include "Visits.h"
#include "agenten.h"

namespace trevolin {

class TWorld;

// The default least number of moves following another agent that makes a trail cell.
inline constexpr std::uint32_t kTrailLeastFollows = 3;

// The measures of a run after a completed step. The counts are over an interval,
// the steps since the previous sample, and (Run...) over the whole run.
struct TMeasures {
  std::int32_t Step = 0;           // completed steps since the setup
  std::int32_t IntervalSteps = 0;  // steps since the previous sample
  std::int64_t Cells = 0;          // of the grid
  std::int64_t VisitedCells = 0;   // cells an agent has stood on
  double VisitedFraction = 0.0;    // of all cells

  // The interval's moves, and what they landed on.
  std::int64_t AgentSteps = 0;     // moves of all agents
  std::int64_t OntoVisited = 0;    // onto a cell already visited
  std::int64_t FollowsOthers = 0;  // onto a cell another agent stood on last
  std::int64_t ReturnsOwn = 0;     // onto a cell the same agent stood on last
  std::int64_t RandomTurns = 0;    // turned at random: the sensed sum was too weak
  // The interval's visits to a cell visited before, and the steps between.
  std::int64_t Revisits = 0;
  std::int64_t RevisitGaps = 0;
  // The same over the run.
  std::int64_t RunAgentSteps = 0;
  std::int64_t RunOntoVisited = 0;
  std::int64_t RunFollowsOthers = 0;
  std::int64_t RunReturnsOwn = 0;
  std::int64_t RunRandomTurns = 0;
  std::int64_t RunRevisits = 0;
  std::int64_t RunRevisitGaps = 0;

  // Of the cell records, where the sample looks at every cell.
  std::int64_t DistinctCells = 0;  // cells visited in the interval
  std::optional<TConcentration> Concentration;     // of the interval's visits
  std::optional<TConcentration> RunConcentration;  // of the run's
  TTrailCells Trails;  // of the interval
  std::optional<TMotion> Motion;  // of the interval

  Extended GlobalMin = 0.0;  // the step's field extremes as the model keeps them
  Extended GlobalMax = 0.0;
  std::optional<TFieldShape> Field;  // none after a failed step

  // Per move, in the interval and over the run; none while no agent has moved.
  std::optional<double> ReuseShare() const { return Share(OntoVisited, AgentSteps); }
  std::optional<double> RunReuseShare() const { return Share(RunOntoVisited, RunAgentSteps); }
  std::optional<double> FollowShare() const { return Share(FollowsOthers, AgentSteps); }
  std::optional<double> RunFollowShare() const { return Share(RunFollowsOthers, RunAgentSteps); }
  std::optional<double> OwnShare() const { return Share(ReturnsOwn, AgentSteps); }
  std::optional<double> RunOwnShare() const { return Share(RunReturnsOwn, RunAgentSteps); }
  // Mean steps between two visits to a cell; none without a revisit.
  std::optional<double> RevisitTime() const { return Share(RevisitGaps, Revisits); }
  std::optional<double> RunRevisitTime() const { return Share(RunRevisitGaps, RunRevisits); }
  // GlobalMax - GlobalMin, exact in extended precision: the model's spread, which
  // grows with the field and keeps GlobalMin's start once every value passes it.
  Extended FieldSpread() const { return GlobalMax - GlobalMin; }

  static std::optional<double> Share(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return std::nullopt;
    return static_cast<double>(part) / static_cast<double>(whole);
  }
};

// What the measures read of a world after a step.
struct TWorldView {
  const TCellList& Cells;
  std::span<const TAgent> Agents;
  std::int32_t StepCount = 0;
  Extended GlobalMin = 0.0;
  Extended GlobalMax = 0.0;
  std::int32_t RandomTurns = 0;  // of the step's move phase
  std::int32_t OntoVisited = 0;
  TVisitTally Visits;            // of the step's marks
};
TWorldView ViewOf(const TWorld& world);

struct TRecorderSettings {
  // Whether samples look at every cell (visit concentration, trail cells, the
  // field's shape, the interval's distinct cells); without, a sample costs only
  // the agents, and those measures stay empty.
  bool CellMeasures = true;
  std::uint32_t TrailLeastFollows = kTrailLeastFollows;
};

// Follows one run from its setup: counts every completed step and takes samples.
class TMeasureRecorder {
 public:
  explicit TMeasureRecorder(TRecorderSettings settings = {}) : Settings(settings) {}

  // After every completed step of the world, in order.
  void CountStep(const TWorld& world);
  void CountStep(const TWorldView& world);
  // The measures after the last completed step; the next interval starts here.
  TMeasures Sample(const TWorld& world);
  TMeasures Sample(const TWorldView& world);
  // The same after a step that failed and so was not counted: the step, the
  // visited cells and the extremes of the last completed step; the cell measures
  // from the visits as the failed step left them (its marks, if it got to them,
  // included); no field, which the failed step left half made.
  TMeasures SampleAfterFailure(const TWorld& world);
  // Forgets the run, for a new setup.
  void Reset() { *this = TMeasureRecorder(Settings); }
  // Takes what other has counted, keeping its own settings: for recorders that
  // go on from one kept state.
  void TakeCounts(const TMeasureRecorder& other);
  // The next interval starts here, after the last completed step of the world
  // whose cells are cells, without a sample.
  void StartInterval(const TCellList& cells);
  // Whether what it has counted fits a world of agents agents and cells cells.
  bool Fits(std::size_t agents, std::size_t cells) const;

  // What it has counted, for its state; the settings are its owner's.
  template <class TSelf, class TCoder>
  static void Fields(TSelf& self, TCoder& code) {
    CountFields(self.Counts, code);
    code(self.Tracks);
    code(self.Follows);
    code(self.VisitsBefore);
  }

 private:
  // The counts that Counts holds between two samples: the samples' own
  // measures, made at each sample, are never kept in it.
  template <class TCounts, class TCoder>
  static void CountFields(TCounts& c, TCoder& code) {
    for (auto* count : {&c.Cells, &c.VisitedCells, &c.AgentSteps, &c.OntoVisited,
                                &c.FollowsOthers, &c.ReturnsOwn, &c.RandomTurns, &c.Revisits,
                                &c.RevisitGaps, &c.RunAgentSteps, &c.RunOntoVisited,
                                &c.RunFollowsOthers, &c.RunReturnsOwn, &c.RunRandomTurns,
                                &c.RunRevisits, &c.RunRevisitGaps, &c.DistinctCells}) {
      code(*count);
    }
    code(c.Step);
    code(c.IntervalSteps);
    code(c.VisitedFraction);
    code(c.GlobalMin);
    code(c.GlobalMax);
  }

  void CountMoves(const TWorldView& world);
  void SampleCells(const TWorldView& world, TMeasures& m);

  TRecorderSettings Settings;
  TMeasures Counts;  // the counts so far, of the interval and the run
  std::vector<TAgentTrack> Tracks;  // of every agent, over the interval
  // Of every cell, moves onto it following another agent, up to 65,535: a trail
  // cell needs only to reach the least number.
  std::vector<std::uint16_t> Follows;
  std::vector<std::uint32_t> VisitsBefore;  // of every cell, its visit count at the last sample
};

}  // namespace trevolin
