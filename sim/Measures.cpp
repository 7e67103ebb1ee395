/*
 * Gathers counts from a simulated world step by step and turns them into samples, each covering
 * the interval since the last one as well as the whole run. CountStep has to run once per step,
 * since it adds that step's figures to Counts, Tracks and Follows. Sample and SampleAfterFailure
 * copy Counts, derive fractions, motion and cell measures from the gathered state, and then start
 * a new interval.
 */
#include "Measures.h"

#include "World.h"

namespace trevolin {

namespace {

// The grid's cells and the visited share of them; returns the cells.
std::size_t SetVisitedFraction(const TCellList& cells, TMeasures& m) {
  const std::size_t count = cells.Count();
  m.Cells = static_cast<std::int64_t>(count);
  // Needs VisitedCells already in m; a grid without cells gives 0 instead of a division by zero.
  m.VisitedFraction =
      count == 0 ? 0.0 : static_cast<double>(m.VisitedCells) / static_cast<double>(count);
  return count;
}

}  // namespace

TWorldView ViewOf(const TWorld& world) {
  // The values are matched by position, so their order must follow the members of TWorldView.
  return {world.Cells,      world.Agents,     world.StepCount,
          world.GlobalMin,  world.GlobalMax,  world.MoveCounts.RandomTurns,
          world.MoveCounts.OntoVisited, world.VisitTally};
}

void TMeasureRecorder::CountStep(const TWorld& world) { CountStep(ViewOf(world)); }

void TMeasureRecorder::CountStep(const TWorldView& world) {
  TMeasures& c = Counts;
  // One move per agent: 100 agents over 5 steps add 500 to AgentSteps.
  const auto moves = static_cast<std::int64_t>(world.Agents.size());
  c.Step = world.StepCount;
  ++c.IntervalSteps;
  c.GlobalMin = world.GlobalMin;
  c.GlobalMax = world.GlobalMax;
  c.VisitedCells += world.Visits.NewCells;
  c.AgentSteps += moves;
  c.RunAgentSteps += moves;
  c.OntoVisited += world.OntoVisited;
  c.RunOntoVisited += world.OntoVisited;
  c.RandomTurns += world.RandomTurns;
  c.RunRandomTurns += world.RandomTurns;
  c.Revisits += world.Visits.Revisits;
  c.RunRevisits += world.Visits.Revisits;
  c.RevisitGaps += world.Visits.RevisitGaps;
  c.RunRevisitGaps += world.Visits.RevisitGaps;
  CountMoves(world);
}

// Whose path each agent's move landed on. The cell records change only where the
// agents are marked, before the moves, so they read now as they did at the move.
void TMeasureRecorder::CountMoves(const TWorldView& world) {
  const TCellList& cells = world.Cells;
  // Resizing keeps the tracks already gathered, so motion accumulates across the steps of an
  // interval.
  Tracks.resize(world.Agents.size());
  if (Settings.CellMeasures) Follows.resize(cells.Count(), 0);
  for (std::size_t i = 0; i < world.Agents.size(); ++i) {
    const TAgent& agent = world.Agents[i];
    Tracks[i].Move(agent.StepX, agent.StepY);
    const std::size_t cell = cells.IndexOf(agent.GridX, agent.GridY);
    switch (PathOf(cells, cell, static_cast<std::int32_t>(i))) {
      case TPathKind::OthersPath:
        ++Counts.FollowsOthers;
        ++Counts.RunFollowsOthers;
        // The count stops at 65535 instead of wrapping to 0, which would make a busy cell look
        // unused.
        if (Settings.CellMeasures && Follows[cell] < UINT16_MAX) ++Follows[cell];
        break;
      case TPathKind::OwnPath:
        ++Counts.ReturnsOwn;
        ++Counts.RunReturnsOwn;
        break;
      case TPathKind::NewCell:
        break;
    }
  }
}

TMeasures TMeasureRecorder::Sample(const TWorld& world) { return Sample(ViewOf(world)); }

TMeasures TMeasureRecorder::Sample(const TWorldView& world) {
  TMeasures m = Counts;
  // Read from the world again, so that a sample taken before any counted step has them too.
  m.Step = world.StepCount;
  m.GlobalMin = world.GlobalMin;
  m.GlobalMax = world.GlobalMax;
  const std::size_t cells = SetVisitedFraction(world.Cells, m);
  m.Motion = MotionOf(Tracks, m.IntervalSteps);
  if (Settings.CellMeasures) {
    SampleCells(world, m);
    m.Field = FieldShapeOf({world.Cells.Values(), cells}, world.GlobalMin);
  }
  // Has to come last: it clears the tracks, follows and interval counts read above.
  StartInterval(world.Cells);
  return m;
}

// Unlike Sample, leaves the step and the global extremes as last counted, and works out no field
// shape.
TMeasures TMeasureRecorder::SampleAfterFailure(const TWorld& world) {
  TMeasures m = Counts;
  SetVisitedFraction(world.Cells, m);
  m.Motion = MotionOf(Tracks, m.IntervalSteps);
  if (Settings.CellMeasures) SampleCells(ViewOf(world), m);
  StartInterval(world.Cells);
  return m;
}

void TMeasureRecorder::SampleCells(const TWorldView& world, TMeasures& m) {
  const TCellList& cells = world.Cells;
  const std::size_t count = cells.Count();
  const std::uint32_t* visits = cells.VisitCounts();
  Follows.resize(count, 0);
  // Before the first interval has been closed this fills with zeros, so every visit so far counts
  // as new.
  VisitsBefore.resize(count, 0);
  std::vector<std::uint64_t> run, interval;
  for (std::size_t i = 0; i < count; ++i) {
    if (visits[i] == 0) continue;
    run.push_back(visits[i]);
    // With 7 visits now and 5 at the interval's start, run gets 7 and interval gets 2. Visit
    // counts must not fall in between, or the unsigned difference wraps.
    const std::uint32_t since = visits[i] - VisitsBefore[i];
    if (since > 0) interval.push_back(since);
  }
  // Taken before interval is moved from on the next line.
  m.DistinctCells = static_cast<std::int64_t>(interval.size());
  m.Concentration = ConcentrationOf(std::move(interval), count);
  m.RunConcentration = ConcentrationOf(std::move(run), count);
  m.Trails = TrailCellsOf(Follows, cells.Cols(), cells.Rows(), Settings.TrailLeastFollows);
}

// Settings stays the receiver's own.
void TMeasureRecorder::TakeCounts(const TMeasureRecorder& other) {
  Counts = other.Counts;
  Tracks = other.Tracks;
  Follows = other.Follows;
  VisitsBefore = other.VisitsBefore;
}

// Empty lists fit any world because they are sized on first use; any other size would pair entries
// with the wrong agents or cells.
bool TMeasureRecorder::Fits(std::size_t agents, std::size_t cells) const {
  const auto none_or = [](std::size_t size, std::size_t whole) { return size == 0 || size == whole; };
  return none_or(Tracks.size(), agents) && none_or(Follows.size(), cells) &&
         none_or(VisitsBefore.size(), cells);
}

// The Run counters and VisitedCells are left alone, as they span the whole run.
void TMeasureRecorder::StartInterval(const TCellList& cells) {
  if (Settings.CellMeasures) {
    const std::uint32_t* visits = cells.VisitCounts();
    VisitsBefore.assign(visits, visits + cells.Count());
    Follows.assign(cells.Count(), 0);
  }
  Counts.IntervalSteps = 0;
  Counts.AgentSteps = 0;
  Counts.OntoVisited = 0;
  Counts.FollowsOthers = 0;
  Counts.ReturnsOwn = 0;
  Counts.RandomTurns = 0;
  Counts.Revisits = 0;
  Counts.RevisitGaps = 0;
  for (TAgentTrack& track : Tracks) track.Restart();
}

}  // namespace trevolin
