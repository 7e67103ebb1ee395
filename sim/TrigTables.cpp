/*
 * Looks up sines, cosines and arctangents in constant tables, rebuilding each extended value from
 * stored bits. The heading table is binary-searched by radians, the step table indexed directly,
 * and arguments outside them throw.
 */
#include "TrigTables.h"

#include <algorithm>
#include <stdexcept>

#include "ExtendedBits.h"
#include "agenten.h"

namespace trevolin {

namespace {

constexpr THeadingTrig kHeadingTrig[] = {
#include "TrigTableData.inc"
};

constexpr TExtendedBits kAtan2[] = {
#include "Atan2TableData.inc"
};

}  // namespace

std::vector<double> EveryHeadingsRadians() {
  std::vector<double> radians;
  for (std::int32_t h = kTurnHeadingLeast; h <= kTurnHeadingMost; ++h) {
    radians.push_back(TurnRadians(h));
  }
  for (std::int32_t h = kStrokeHeadingLeast; h <= kStrokeHeadingMost; ++h) {
    radians.push_back(StrokeRadians(h));
  }
  std::sort(radians.begin(), radians.end());
  // Turn and drawn headings overlap, and unique drops only adjacent equals, so the sort must come
  // first.
  radians.erase(std::unique(radians.begin(), radians.end()), radians.end());
  return radians;
}

TCosSin CosSinOfHeadingRadians(double radians) {
  const auto* entry = std::lower_bound(
      std::begin(kHeadingTrig), std::end(kHeadingTrig), radians,
      [](const THeadingTrig& e, double r) { return BitCast<double>(e.RadiansBits) < r; });
  // lower_bound stops at the first entry not below radians, so an exact match is still to be
  // checked.
  if (entry == std::end(kHeadingTrig) || BitCast<double>(entry->RadiansBits) != radians) {
    throw std::logic_error("the radians of no whole-degree heading");
  }
  return {ExtendedFromBits(entry->Cos), ExtendedFromBits(entry->Sin)};
}

Extended Atan2OfStep(std::int32_t dy, std::int32_t dx) {
  if (dy < -1 || dy > 1 || dx < -1 || dx > 1) throw std::logic_error("a step beyond a neighbour");
  // Row by row: (dy, dx) = (-1, -1) is entry 0, (0, 0) is 4, (1, 1) is 8.
  return ExtendedFromBits(kAtan2[(dy + 1) * 3 + dx + 1]);
}

std::span<const THeadingTrig> HeadingTrigTable() { return kHeadingTrig; }

}  // namespace trevolin
