// The sines, cosines and arctangents the agents take, from tables: the agents
// take them only of a few hundred arguments, and the tables give every build the
// x87 unit's own results for them. The tables were made on x86 by
// trevolin-trig-tables, and a test there holds every entry to cosl, sinl and
// atan2l.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Arithmetic.h"

namespace trevolin {

// The whole-degree headings whose radians the tables hold: a turn's heading,
// before it is brought back into 0..360 (0..360 turned by up to 180 either way),
// and a drawn heading.
inline constexpr std::int32_t kTurnHeadingLeast = -180;
inline constexpr std::int32_t kTurnHeadingMost = 540;
inline constexpr std::int32_t kStrokeHeadingLeast = 0;
inline constexpr std::int32_t kStrokeHeadingMost = 360;

// The radians of every turn and drawn heading above, by TurnRadians and
// StrokeRadians, in increasing order, each once: the arguments the table holds.
std::vector<double> EveryHeadingsRadians();

struct TCosSin {
  Extended Cos, Sin;
};

// cos and sin of radians as TurnRadians or StrokeRadians give them for the
// headings above; raises std::logic_error for any other radians.
TCosSin CosSinOfHeadingRadians(double radians);

// atan2(dy, dx) for dy and dx in -1..1.
Extended Atan2OfStep(std::int32_t dy, std::int32_t dx);

// The heading table's entries, for the test that checks them, by increasing
// radians.
struct THeadingTrig {
  std::uint64_t RadiansBits;
  TExtendedBits Cos, Sin;
};
std::span<const THeadingTrig> HeadingTrigTable();

}  // namespace trevolin
