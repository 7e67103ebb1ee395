/*
 * Steps one simulated world for Python and gives out its measures, pictures and cell fields. A
 * constructor sets the world up or loads it; Step then advances it, counts the step in Recorder
 * and publishes its number in Completed. No method here takes the turn lock itself.
 */
#include "PythonWorld.h"

#include <bit>

#include "Errors.h"
#include "PngWriter.h"
#include "RasterLayer.h"
#include "WorldState.h"

namespace trevolin {

// World is built on Host and Random, so both must stay declared before it in the class.
TPythonWorld::TPythonWorld(const TBatchOptions& options)
    : Setup(options), Random(options.Seed), Host(options.Parameters), World(Host, Random) {
  World.SetupWorld();
}

TPythonWorld::TPythonWorld(const TWorldFile& file)
    : Setup(file.Options), Random(file.Options.Seed), Host(file.Options.Parameters), World(Host, Random) {
  // Replaces SetupWorld: the state comes from the file.
  LoadWorldFileState(file, World, Random, Recorder);
  Completed = World.StepCount;
}

std::string TPythonWorld::FileBytes() const {
  return WorldFileBytes(Setup, *Setup.Seed, SaveWorldState(World, Random, Recorder));
}

void TPythonWorld::Step(std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    // Every step is painted, as in the window, so that the picture after a failed
    // step is what the window and trevolin-batch show: the cells levelled before
    // the fault over the picture of the step before.
    try {
      World.SimStep();
    } catch (const ESimError& e) {
      // The throw skips the two lines below, so StepCount() still gives the last completed step.
      throw EStepFailure(e.what(), World.StepCount + 1);
    }
    Recorder.CountStep(World);
    Completed = World.StepCount;
  }
}

TMeasures TPythonWorld::Sample() {
  return Recorder.Sample(World);
}

TRgbPicture TPythonWorld::Picture() const {
  TRgbPicture picture;
  ComposeLayers(RasterOf(World.CellLayer), RasterOf(World.AgentLayer), picture);
  return picture;
}

void TPythonWorld::SavePng(const std::string& path) {
  TPngWriter(1, TPlacement::Whole).Write(path, RasterOf(World.CellLayer), RasterOf(World.AgentLayer));
}

template <class T>
TCellField TPythonWorld::Field(const T* entries) {
  // The stride is one entry: 4 bytes for a 32-bit field. The pointer leads into World's own
  // memory, so it must not outlive this object.
  return {entries, static_cast<std::ptrdiff_t>(sizeof(T))};
}

TCellField TPythonWorld::ValueField() const { return Field(World.Cells.Values()); }
TCellField TPythonWorld::DistanceField() const { return Field(World.Cells.Distances()); }
TCellField TPythonWorld::VisitedField() const { return Field(World.Cells.Visited()); }
TCellField TPythonWorld::VisitCountField() const { return Field(World.Cells.VisitCounts()); }
TCellField TPythonWorld::LastVisitorField() const { return Field(World.Cells.LastVisitors()); }
TCellField TPythonWorld::LastVisitStepField() const { return Field(World.Cells.LastVisitSteps()); }

TCellField TPythonWorld::LevelField() const {
  // A level of 200 then reads as 200 from its first byte.
  static_assert(std::endian::native == std::endian::little,
                "the level's low byte comes first only on a little-endian machine");
  return Field(World.Cells.Levels());
}

}  // namespace trevolin
