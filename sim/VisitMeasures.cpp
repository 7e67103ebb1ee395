/*
 * Reduces visit counts, follow counts, agent tracks and field values to summary figures.
 * ConcentrationOf cleans and sorts the counts once for its three helpers, which rely on that.
 * TAgentTrack keeps running sums move by move, and MotionOf later averages over the tracks. Input
 * that would leave nothing to divide by gives no result, or for trails a zeroed one.
 */
#include "VisitMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace trevolin {

namespace {

// Gini coefficient of the counts sorted ascending, below them zeros more cells
// with none: sum over ranks i of (2i - n - 1) x_i / (n sum x).
double GiniOfSorted(const std::vector<std::uint64_t>& ascending, std::size_t zeros,
                    Extended total) {
  const Extended n = ascending.size() + zeros;
  Extended weighted = 0.0;
  // Unvisited cells add nothing to the sum but hold the lowest ranks, so ranking starts after
  // them. Counts 1 and 3 with two zeros take ranks 3 and 4 of n = 4: (1 * 1 + 3 * 3) / (4 * 4) =
  // 0.625.
  Extended rank = zeros;
  for (const std::uint64_t x : ascending) {
    rank += 1.0;
    weighted += (2.0 * rank - n - 1.0) * static_cast<Extended>(x);
  }
  return static_cast<double>(weighted / (n * total));
}

// The one measure taken through a logarithm and an exponential: in the host's
// long double, which is the x87 type on x86 in both kinds of build and a wider
// one on arm64 and WebAssembly, where its last digits may differ.
double EffectiveCellsOf(const std::vector<std::uint64_t>& counts, std::uint64_t visits) {
  const auto total = static_cast<long double>(visits);
  long double entropy = 0.0L;
  for (const std::uint64_t x : counts) {
    const long double share = static_cast<long double>(x) / total;
    // A zero count would make this 0 times minus infinity, a NaN, so the caller erases zeros
    // first. Two equal counts give ln 2, hence 2 effective cells.
    entropy -= share * std::log(share);
  }
  return static_cast<double>(std::exp(entropy));
}

double TopShareOfSorted(const std::vector<std::uint64_t>& ascending, std::size_t cells,
                        Extended total) {
  // One percent rounded up: 100 cells give 1, 101 give 2.
  const std::size_t busiest = std::max<std::size_t>(1, (cells + 99) / 100);
  // Only visited cells are in the list; busiest cells beyond them would add nothing to the sum.
  const std::size_t taken = std::min(busiest, ascending.size());
  const Extended top = std::accumulate(ascending.end() - static_cast<std::ptrdiff_t>(taken),
                                       ascending.end(), std::uint64_t{0});
  return static_cast<double>(top / total);
}

}  // namespace

std::optional<TConcentration> ConcentrationOf(std::vector<std::uint64_t> visited,
                                              std::size_t cells) {
  std::erase(visited, std::uint64_t{0});
  const std::uint64_t visits = std::accumulate(visited.begin(), visited.end(), std::uint64_t{0});
  const Extended total = visits;
  // Without visits the total is a zero divisor, and fewer cells than visited ones would wrap the
  // unsigned subtraction below.
  if (visited.empty() || cells < visited.size()) return std::nullopt;
  // The Gini ranks and the top share, read from the end, both need ascending order.
  std::sort(visited.begin(), visited.end());
  TConcentration c;
  c.Gini = GiniOfSorted(visited, cells - visited.size(), total);
  c.EffectiveCells = EffectiveCellsOf(visited, visits);
  c.TopShare = TopShareOfSorted(visited, cells, total);
  return c;
}

TTrailCells TrailCellsOf(std::span<const std::uint16_t> follows, std::int32_t cols,
                         std::int32_t rows, std::uint32_t least) {
  TTrailCells trails;
  // Both sizes serve as divisors below. The neighbour lookups are not bounds-checked, so follows
  // must hold cols * rows counts.
  if (cols <= 0 || rows <= 0) return trails;
  const auto isTrail = [&](std::size_t i) { return follows[i] >= least; };
  std::vector<std::uint8_t> seen(follows.size(), 0);
  std::vector<std::size_t> pending;
  for (std::size_t start = 0; start < follows.size(); ++start) {
    if (!isTrail(start) || seen[start]) continue;
    // One group, grown from start through its eight neighbours on the torus.
    std::int64_t size = 0;
    // Cells are marked when pushed, not when popped, so each enters pending once and is counted
    // once, even where a narrow torus reaches it from several sides.
    seen[start] = 1;
    pending.assign(1, start);
    while (!pending.empty()) {
      const std::size_t cell = pending.back();
      pending.pop_back();
      ++size;
      const auto x = static_cast<std::int32_t>(cell % static_cast<std::size_t>(cols));
      const auto y = static_cast<std::int32_t>(cell / static_cast<std::size_t>(cols));
      for (std::int32_t dy = -1; dy <= 1; ++dy) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
          // Adding cols keeps the remainder from going negative: with 5 columns, x = 0 and dx = -1
          // give 4.
          const std::int32_t nx = (x + dx + cols) % cols;
          const std::int32_t ny = (y + dy + rows) % rows;
          const std::size_t next =
              static_cast<std::size_t>(ny) * static_cast<std::size_t>(cols) +
              static_cast<std::size_t>(nx);
          if (isTrail(next) && !seen[next]) {
            seen[next] = 1;
            pending.push_back(next);
          }
        }
      }
    }
    trails.Cells += size;
    ++trails.Groups;
    trails.Largest = std::max(trails.Largest, size);
  }
  return trails;
}

// Keeps sums rather than positions, so a track's size does not grow with its moves. The position
// is added after the step, so the starting point itself is not among those averaged.
void TAgentTrack::Move(std::int32_t dx, std::int32_t dy) {
  X += dx;
  Y += dy;
  ++Moves;
  const auto x = static_cast<double>(X);
  const auto y = static_cast<double>(Y);
  SumX += x;
  SumY += y;
  SumSquares += x * x + y * y;
}

double TAgentTrack::Gyration() const {
  if (Moves == 0) return 0.0;
  const auto n = static_cast<double>(Moves);
  const double meanX = SumX / n;
  const double meanY = SumY / n;
  // Mean square minus squared mean, clamped because rounding can push it just below zero, where
  // sqrt gives NaN. Two moves of (1, 0) reach x = 1 and 2: 5 / 2 - 1.5 * 1.5 = 0.25, so the result
  // is 0.5.
  return std::sqrt(std::max(0.0, SumSquares / n - meanX * meanX - meanY * meanY));
}

double TAgentTrack::SquaredDisplacement() const {
  const auto x = static_cast<double>(X);
  const auto y = static_cast<double>(Y);
  return x * x + y * y;
}

double TAgentTrack::Displacement() const { return std::sqrt(SquaredDisplacement()); }

std::optional<TMotion> MotionOf(std::span<const TAgentTrack> tracks, std::int32_t steps) {
  if (tracks.empty() || steps <= 0) return std::nullopt;
  TMotion m;
  // The least values start at the largest double so that the first track replaces them; the check
  // above ensures there is one.
  m.LeastGyration = std::numeric_limits<double>::max();
  m.LeastDisplacement = std::numeric_limits<double>::max();
  std::int64_t trapped = 0;
  for (const TAgentTrack& track : tracks) {
    const double gyration = track.Gyration();
    m.MeanGyration += gyration;
    m.LeastGyration = std::min(m.LeastGyration, gyration);
    const double displacement = track.Displacement();
    m.MeanDisplacement += displacement;
    m.LeastDisplacement = std::min(m.LeastDisplacement, displacement);
    m.MeanSquaredDisplacement += track.SquaredDisplacement();
    if (gyration <= kTrappedRadius) ++trapped;
  }
  const auto n = static_cast<double>(tracks.size());
  m.MeanGyration /= n;
  m.MeanDisplacement /= n;
  m.MeanSquaredDisplacement /= n;
  if (steps >= kTrappedLeastSteps) m.Trapped = trapped;
  return m;
}

std::optional<TFieldShape> FieldShapeOf(std::span<const double> shifted, Extended globalMin) {
  if (shifted.empty()) return std::nullopt;
  const auto [low, high] = std::minmax_element(shifted.begin(), shifted.end());
  TFieldShape field;
  field.Low = globalMin + Extended{*low};
  field.High = globalMin + Extended{*high};
  const auto n = static_cast<Extended>(shifted.size());
  // The Extended starting value makes the whole sum run in Extended, not in double.
  const Extended mean = std::accumulate(shifted.begin(), shifted.end(), Extended{0.0}) / n;
  Extended squares = 0.0;
  for (const double v : shifted) squares += (Extended{v} - mean) * (Extended{v} - mean);
  // The shift leaves the deviation as it is and moves the mean by globalMin.
  const Extended level = globalMin + mean;
  if (level == 0.0) return field;
  // Shifted values 1 and 3 with globalMin 2 have deviation 1 and level 4, so contrast 0.25. A
  // negative level gives a negative contrast.
  const double contrast = static_cast<double>(SquareRootOf(squares / n) / level);
  // An infinite or NaN ratio leaves Contrast empty, while Low and High are still returned.
  if (std::isfinite(contrast)) field.Contrast = contrast;
  return field;
}

}  // namespace trevolin
