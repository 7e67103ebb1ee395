// The measures of where the agents go, each defined once from plain arrays so
// that a small hand-made world checks it: how the visits concentrate on the cells,
// which cells form trails that agents share, how far each agent roams, and the
// shape of the field itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Arithmetic.h"

namespace trevolin {

// How the visits of an interval (or the run) spread over the grid's cells.
struct TConcentration {
  // Gini coefficient over every cell, unvisited ones included: 0 when every cell
  // has as many visits, (n - 1) / n when one cell of n has them all.
  double Gini = 0.0;
  // exp of the Shannon entropy of the cells' shares of the visits: the number of
  // cells that, equally visited, would spread the visits as evenly.
  double EffectiveCells = 0.0;
  // Share of the visits on the busiest 1 % of the cells (at least one cell).
  double TopShare = 0.0;
};
// Of the visit counts of the cells that have any, among cells cells in all; none
// without a visit.
std::optional<TConcentration> ConcentrationOf(std::vector<std::uint64_t> visited,
                                              std::size_t cells);

// The trail cells: those agents moved onto, following another agent, at least a
// given number of times; and their 8-connected groups on the torus.
struct TTrailCells {
  std::int64_t Cells = 0;
  std::int64_t Groups = 0;
  std::int64_t Largest = 0;  // cells of the largest group
};
// follows holds every cell's count, row by row on a cols x rows torus.
TTrailCells TrailCellsOf(std::span<const std::uint16_t> follows, std::int32_t cols,
                         std::int32_t rows, std::uint32_t least);

// Where one agent has been since an interval began, on the unwrapped torus: its
// offset from the interval's start after each of the interval's moves.
class TAgentTrack {
 public:
  void Move(std::int32_t dx, std::int32_t dy);
  // Root mean square distance of the positions after the moves from their mean;
  // 0 before a move.
  double Gyration() const;
  // From the interval's start to the last position.
  double Displacement() const;
  double SquaredDisplacement() const;
  // A new interval from where the agent stands.
  void Restart() { *this = {}; }

  // Every field of the track, for its state.
  template <class TSelf, class TCoder>
  static void Fields(TSelf& self, TCoder& code) {
    code(self.X);
    code(self.Y);
    code(self.Moves);
    code(self.SumX);
    code(self.SumY);
    code(self.SumSquares);
  }

 private:
  std::int64_t X = 0, Y = 0;
  std::int64_t Moves = 0;
  double SumX = 0.0, SumY = 0.0, SumSquares = 0.0;
};

// An agent whose radius of gyration over an interval of at least
// kTrappedLeastSteps steps stays within kTrappedRadius cells is trapped.
inline constexpr double kTrappedRadius = 1.5;
inline constexpr std::int32_t kTrappedLeastSteps = 50;

// How the agents moved in an interval.
struct TMotion {
  double MeanGyration = 0.0;  // radius of gyration, in cells
  double LeastGyration = 0.0;
  double MeanDisplacement = 0.0;  // net, in cells
  double LeastDisplacement = 0.0;
  double MeanSquaredDisplacement = 0.0;
  // Agents within kTrappedRadius; none in an interval of fewer than
  // kTrappedLeastSteps steps, too short to tell.
  std::optional<std::int64_t> Trapped;
};
// None without agents or steps.
std::optional<TMotion> MotionOf(std::span<const TAgentTrack> tracks, std::int32_t steps);

// The field as the cells hold it after a step.
struct TFieldShape {
  // Its lowest and highest value after the deposit, before the shift by
  // GlobalMin: GlobalMin plus the lowest and highest shifted value, to within
  // the rounding of the shifted values to doubles.
  Extended Low = 0.0;
  Extended High = 0.0;
  Extended Range() const { return High - Low; }
  // Standard deviation over mean of those values: unchanged when the whole field
  // grows by one factor, as diffusion makes it grow; none when the mean is 0.
  std::optional<double> Contrast;
};
// Of the shifted values, none for none.
std::optional<TFieldShape> FieldShapeOf(std::span<const double> shifted, Extended globalMin);

}  // namespace trevolin
