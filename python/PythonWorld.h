// The world as Python holds it: one world built from the tools' options, stepped
// on request, and read as it stands. The module makes the arrays of its cells
// as views of the world's own memory, from where each field lies.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "BatchHost.h"
#include "BatchOptions.h"
#include "Measures.h"
#include "Picture.h"
#include "RandomGenerator.h"
#include "TurnLock.h"
#include "World.h"
#include "WorldFile.h"

namespace trevolin {

// A step that failed: the world's message and the number of the step.
class EStepFailure : public std::runtime_error {
 public:
  EStepFailure(const std::string& message, std::int32_t step)
      : std::runtime_error(message), Step(step) {}
  std::int32_t Step;
};

// Where one field of every cell lies: the first cell's field and the distance
// from one cell to the next, in bytes. The cells lie row by row.
struct TCellField {
  const void* First;
  std::ptrdiff_t CellStride;
};

class TPythonWorld {
 public:
  // Sets the world up from options, with their seed.
  explicit TPythonWorld(const TBatchOptions& options);
  // The world a world file keeps, as it was between two steps; raises EWorldFileError.
  explicit TPythonWorld(const TWorldFile& file);

  // The world file of the world as it stands, the measures' counts included.
  std::string FileBytes() const;

  // Steps n times, painting every step as the window does; raises EStepFailure
  // and leaves the world, and its picture, as the failed step left them.
  void Step(std::int32_t n);
  // Steps completed since the setup; read without waiting for a step under way.
  std::int32_t StepCount() const { return Completed.load(); }

  // The measures after the last completed step; the interval counts are those
  // since the previous sample or the setup.
  TMeasures Sample();
  // The picture as trevolin-batch --png writes it.
  TRgbPicture Picture() const;
  // Writes the picture as trevolin-batch --png does; raises EFileError.
  void SavePng(const std::string& path);

  TCellField ValueField() const;
  TCellField DistanceField() const;
  // The low byte of the whole-number level, which is 0..255.
  TCellField LevelField() const;
  TCellField VisitedField() const;
  TCellField VisitCountField() const;
  TCellField LastVisitorField() const;
  TCellField LastVisitStepField() const;

  const TWorld& State() const { return World; }
  // The options it was set up from, its seed among them.
  const TBatchOptions& Options() const { return Setup; }
  // The callers hold it while they step the world or read it whole, so that a
  // reader in another thread never sees a step half done.
  TTurnLock& Lock() { return Stepping; }

 private:
  template <class T>
  static TCellField Field(const T* entries);

  TBatchOptions Setup;
  TRandomGenerator Random;
  TBatchHost Host;
  TWorld World;
  TMeasureRecorder Recorder;
  TTurnLock Stepping;
  std::atomic<std::int32_t> Completed{0};
};

}  // namespace trevolin
