#include "FilmRecording.h"

#include "RasterLayer.h"
#include "World.h"

namespace trevolin {

TFilmRecording::TFilmRecording(const std::string& path, std::int32_t every, const TWorld& world)
    : Writer(path, RasterOf(world.CellLayer).Width(), RasterOf(world.CellLayer).Height()),
      Every(every) {}

void TFilmRecording::AfterStep(const TWorld& world) {
  if (!world.Exists() || world.StepCount % Every != 0) return;
  ComposeLayers(RasterOf(world.CellLayer), RasterOf(world.AgentLayer), Composed);
  Writer.AddFrame(Composed);
}

void TFilmRecording::Finish() { Writer.Finish(); }

}  // namespace trevolin
