// The long runs of the step on its exact SIMD lanes beside the plain evaluation in
// Extended: the table of worlds, and the run of one of them side by side,
// compared after every step.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "TestHost.h"

namespace trevolin::test {

enum class TSteering { Hill, Roulette, Random };

// What the field holds before the first step, beyond the setup's zeros.
enum class TStartField {
  Zeros,
  NearTheTop,   // values up to 2^1020 of both signs
  Subnormal,    // values below the smallest normal double
  HugeBlock,    // a 2 x 2 block of 1.5e308 in the middle of the grid
  FarApart,     // 1e308 in the middle of the grid and -1e308 in its corner
};

struct TLongRunCase {
  const char* Name;
  std::int32_t PanelWidth, PanelHeight;
  const char* CellSize;
  const char* Agents;
  TSteering Steering;
  const char* Strength;
  const char* Scaling;
  TStartField Field;
  int Steps;           // at most; a failure ends the run
  int SanitizedSteps;  // at most, in the slower build with the sanitizers
  const char* Failure; // that ends the run, if any; "" for none within Steps
};

inline void PrintTo(const TLongRunCase& c, std::ostream* out) { *out << c.Name; }

// Every world of the table.
const std::vector<TLongRunCase>& LongRunCases();
// The case of the table named name; fails the test and gives the first where none is.
const TLongRunCase& LongRunCase(const std::string& name);

// How a run side by side ended.
struct TSideBySideEnd {
  int Steps = 0;        // completed or failed, the failed one included
  std::string Failure;  // of the last step; "" for none
};

// Steps c's world on the lanes and in Extended alone (Lanes false), from the
// same setup, up to steps steps or a failure, and fails the test at the first step
// where they differ: the failure, every cell (value bit for bit, level, visit
// mark, distance, extremes), agent and move count, and every paintEvery-th step
// the pictures, which the lane world paints then.
void RunSideBySide(const TLongRunCase& c, int steps, int paintEvery, TSideBySideEnd& end);

}  // namespace trevolin::test
