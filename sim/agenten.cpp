#include "agenten.h"

#include "Arithmetic.h"
#include "Calcer.h"
#include "Canvas.h"
#include "RandomGenerator.h"
#include "TrigTables.h"

namespace trevolin {

double TurnRadians(std::int32_t heading) {
  return StoreDouble(static_cast<Extended>(heading) * kPi / 180.0);
}

double StrokeRadians(std::int32_t heading) {
  return StoreDouble(static_cast<Extended>(heading) * kDegToRad);
}

TDirection HeadingStep(double radians) {
  const TCosSin angle = CosSinOfHeadingRadians(radians);
  return {Round(angle.Cos), Round(angle.Sin)};
}

void TAgent::ChangeHeading(std::int32_t threshold, std::int32_t wiggle, std::int32_t mode,
                           TRandomSource& random) {
  const int chosen = SensedTooWeak() ? -1 : ChooseCandidate(mode, random);
  TDirection step;
  if (chosen >= 0) {
    step = Directions[static_cast<std::size_t>(chosen)];
    Heading = Round(Atan2OfStep(step.DY, step.DX) * kRadToDeg);
    // The wiggle turns the heading, and with it the next sensing, but not this move.
    TurnAtRandom(wiggle, random);
  } else {
    TurnAtRandom(threshold, random);
    // The step follows the heading as turned, before it is brought back into 0..360.
    step = HeadingStep(TurnRadians(Heading));
  }
  if (Heading < 0) Heading += 360;
  if (Heading > 360) Heading -= 360;
  StepX = step.DX;
  StepY = step.DY;
}

int TAgent::ChooseCandidate(std::int32_t mode, TRandomSource& random) const {
  const int count = static_cast<int>(Shares.size());
  if (mode == smRoulette) {
    const std::int32_t r = random.Random(100);
    Extended total = 0.0;
    for (int j = 0; j < count; ++j) {
      total += Shares[static_cast<std::size_t>(j)];
      if (r <= total) return j;
    }
    // Rounding can leave the total short of r; the wheel then stops at the last one.
    return count - 1;
  }
  if (mode == smHillClimb) {
    int chosen = -1;
    double best = 0.0;
    for (int j = 0; j < count; ++j) {
      const double share = Shares[static_cast<std::size_t>(j)];
      if (share > best) {
        chosen = j;
        best = share;
      }
    }
    return chosen;
  }
  return -1;
}

void TAgent::TurnAtRandom(std::int32_t maxTurn, TRandomSource& random) {
  const std::int32_t angle = random.Random(maxTurn + 1);
  const std::int32_t sign = 2 * random.Random(2) - 1;
  Heading += angle * sign;
}

void TAgent::Draw(TCanvas& canvas) const {
  canvas.SetPenWidth(1);
  canvas.SetPenColor(clGray);
  canvas.SetBrushColor(clRed);
  canvas.Ellipse(PosX - Radius, PosY - Radius, PosX + Radius, PosY + Radius);
  canvas.SetPenColor(clGreen);
  canvas.MoveTo(PosX, PosY);
  const TDirection stroke = HeadingStep(StrokeRadians(Heading));
  canvas.LineTo(PosX + 6 * stroke.DX, PosY + 6 * stroke.DY);
}

std::int32_t OctantOfBound(std::int32_t r) {
  if (r < 0 || r > 360) r = ((r % 360) + 360) % 360;
  return r <= 45 ? 1 : (r - 1) / 45 + 1;
}

// The octant of one end of the sector: its bound, shifted by half an octant,
// normalised and rounded.
static std::int32_t OctantOfSectorEnd(std::int32_t angle) {
  double bound = angle - 22.5;
  NormalizeAngle(bound);
  return OctantOfBound(Round(bound));
}

void SectorDirections(std::int32_t heading, std::int32_t threshold,
                      std::vector<TDirection>& directions) {
  const std::int32_t start = OctantOfSectorEnd(heading - threshold);
  const std::int32_t end = OctantOfSectorEnd(heading + threshold);
  directions.clear();
  for (std::int32_t k = start;; k = k % 8 + 1) {
    directions.push_back(kOctants[k - 1]);
    if (k == end) break;
  }
}

}  // namespace trevolin
