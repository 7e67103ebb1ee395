// One walking agent: where it stands, where it heads, and what it sensed last.
#pragma once

#include <cstdint>
#include <vector>

namespace trevolin {

class TCanvas;
class TRandomSource;

// One candidate step to a neighbour cell; never (0, 0).
struct TDirection {
  std::int32_t DX = 0;  // column offset, -1..1
  std::int32_t DY = 0;  // row offset, -1..1
  friend bool operator==(const TDirection&, const TDirection&) = default;
};

// How an agent chooses among its sensed candidates.
enum TSniffMode : std::int32_t { smRoulette = 1, smHillClimb = 2 };

class TAgent {
 public:
  std::int32_t GridX = 0;  // column 0..Cols-1
  std::int32_t GridY = 0;  // row 0..Rows-1
  std::int32_t PosX = 0;   // pixel centre of the disc
  std::int32_t PosY = 0;
  std::int32_t Radius = 0;
  std::int32_t Heading = 0;  // whole degrees, 0 along columns, 90 down the rows; 0..360
  std::int32_t StepX = 0;    // step of the next move, -1..1
  std::int32_t StepY = 0;
  std::vector<TDirection> Directions;  // candidates of the latest sensing
  std::vector<double> Shares;          // percentage of SenseSum per candidate
  double SenseSum = 0.0;               // sum of the latest noisy samples

  void SetPosX(std::int32_t value) { PosX = value; }
  void SetPosY(std::int32_t value) { PosY = value; }
  void SetRadius(std::int32_t value) { Radius = value; }
  void SetHeading(std::int32_t value) { Heading = value; }
  void SetStepX(std::int32_t value) { StepX = value; }
  void SetStepY(std::int32_t value) { StepY = value; }

  // Chooses the new Heading and step from the latest sensing: by the shares when
  // the sensed sum is above 3, otherwise by a random turn of up to threshold
  // degrees. threshold and wiggle are whole degrees 0..180.
  void ChangeHeading(std::int32_t threshold, std::int32_t wiggle, std::int32_t mode,
                     TRandomSource& random);
  // Whether the latest sensed sum is too weak to steer by, so the agent turns at random.
  bool SensedTooWeak() const { return !(SenseSum > 3.0); }
  // Paints the agent: a red disc with a grey outline and a green heading stroke.
  void Draw(TCanvas& canvas) const;

 private:
  // The index of the candidate chosen by the shares, or -1 when none is.
  int ChooseCandidate(std::int32_t mode, TRandomSource& random) const;
  // Turns the heading by up to maxTurn degrees either way.
  void TurnAtRandom(std::int32_t maxTurn, TRandomSource& random);
};

// The radians of a heading in degrees as a turn takes them, and as the stroke
// of a drawn agent takes them.
double TurnRadians(std::int32_t heading);
double StrokeRadians(std::int32_t heading);

// The direction (-1..1, -1..1) that a heading's radians point to on screen.
TDirection HeadingStep(double radians);

// The eight neighbour steps by octant 1..8, in increasing angle from 45 degrees.
inline constexpr TDirection kOctants[8] = {{1, 1},   {0, 1},   {-1, 1}, {-1, 0},
                                           {-1, -1}, {0, -1},  {1, -1}, {1, 0}};

// The octant 1..8 whose range of rounded bounds holds r (0..45 is octant 1,
// 46..90 octant 2, ..., 316..360 octant 8). A bound outside 0..360 is first
// brought into 0..359.
std::int32_t OctantOfBound(std::int32_t r);

// The candidate steps of the sector heading - threshold .. heading + threshold,
// from its lower end to its upper end; heading 0..360, threshold 0..180.
void SectorDirections(std::int32_t heading, std::int32_t threshold,
                      std::vector<TDirection>& directions);

}  // namespace trevolin
