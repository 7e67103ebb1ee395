/*
 * Runs the world in bursts of steps and keeps the record, regime line and picture in line with it.
 * Setup comes first: until a world exists, StepFor returns 0. StepFor first sees that a recent
 * state is kept, then takes steps; each completed one goes through CountStep, while a thrown error
 * ends the burst. The failed step is then replayed in a second world from the kept state, and its
 * picture becomes the shown one.
 */
#include "PageRun.h"

#include <exception>

#include "ControlRules.h"
#include "CsvRecord.h"
#include "RasterLayer.h"
#include "VisitsPicture.h"
#include "WorldRun.h"
#include "WorldState.h"

namespace trevolin {

namespace {

// How many steps a kept state may lag behind before a run of steps keeps a new
// one: a failed step is made again from there.
constexpr std::int32_t kKeepEvery = 128;

void Compose(const TWorld& world, TRgbPicture& picture) {
  ComposeLayers(RasterOf(world.CellLayer), RasterOf(world.AgentLayer), picture);
}

}  // namespace

TPageControls ControlsShowing(const TBatchParameters& parameters) {
  const TBatchHost host(parameters);
  return {.Edit_anzAg = host.Edit_anzAgText(),
          .Edit_size = host.Edit_sizeText(),
          .E_diffuse = host.E_diffuseText(),
          .E_noise = host.E_noiseText(),
          .E_dScale = host.E_dScaleText(),
          .TrB_thresh = host.TrB_threshPosition(),
          .SB_wiggle = host.SB_wigglePosition(),
          .Mode = parameters.Mode,
          .Width = host.ZeichenPanelWidth(),
          .Height = host.ZeichenPanelHeight()};
}

TPageRun::TPageRun(TPageControls controls, std::int32_t lastStep)
    : Host(std::move(controls)), FLastStep(lastStep), World(Host, Random) {}

void TPageRun::SetControls(const TPageControls& controls) {
  if (controls == Host.Controls) return;
  Host.Controls = controls;
  // No step count gives a negative difference from -1 a meaning, so the next StepFor saves a state
  // whatever its age.
  KeptStep = -1;
}

void TPageRun::Setup(std::uint64_t seed) {
  // Checked before anything is cleared: if this throws, the old world, record and regime line
  // stay.
  CheckAgentCount(Host.Controls.Edit_anzAg);
  World.ClearWorld();
  Random = TRandomGenerator(seed);
  StepMeasures.Reset();
  SettledMeasures.Reset();
  Record = std::string(kStepHeader) + "\n";
  RegimeText.clear();
  Failed.reset();
  KeptStep = -1;
  ShownIsCurrent = false;
  World.SetupWorld();
}

std::int32_t TPageRun::StepFor(std::chrono::duration<double, std::milli> budget,
                              std::int32_t stopAt) {
  if (!World.Exists()) return 0;
  KeepStateIfDue();
  using TClock = std::chrono::steady_clock;
  const TClock::time_point start = TClock::now();
  std::int32_t steps = 0;
  for (bool last = false; !last; ++steps) {
    const TClock::time_point before = TClock::now();
    // The step's end is forecast from the previous step's time. With a budget of 10 ms, 7 ms spent
    // and a last step of 4 ms, 11 >= 10 makes this step the painted last one. stopAt is compared
    // for equality, so it takes effect only while still ahead of the step count.
    last = before - start + LastStepTime >= budget || World.StepCount + 1 == stopAt;
    // Leaving here skips the increment, so the failed step is not among those returned.
    if (!Step(last)) break;
    LastStepTime = TClock::now() - before;
  }
  return steps;
}

bool TPageRun::Step(bool paint) {
  World.Painting = paint;
  ShownIsCurrent = false;
  try {
    World.SimStep();
  } catch (const std::exception& error) {
    // Set before the two calls below, which both read it.
    Failed = TFailedStep{World.StepCount + 1, error.what()};
    if (World.StepCount < FLastStep && RegimeText.empty()) TellRegime();
    PictureFailedStep();
    return false;
  }
  Failed.reset();
  CountStep();
  return true;
}

void TPageRun::KeepStateIfDue() {
  if (KeptStep >= 0 && World.StepCount - KeptStep < kKeepEvery) return;
  KeptState = SaveWorldState(World, Random, StepMeasures);
  KeptStep = World.StepCount;
}

void TPageRun::CountStep() {
  SettledMeasures.CountStep(World);
  StepMeasures.CountStep(World);
  Record += StepRow(StepMeasures.Sample(World)) + "\n";
  // With a last step of 1000, the interval starts once step 500 is counted, leaving steps 501 to
  // 1000 to the regime.
  if (World.StepCount == FLastStep / 2) SettledMeasures.StartInterval(World.Cells);
  if (World.StepCount == FLastStep) TellRegime();
}

void TPageRun::TellRegime() {
  if (World.StepCount == 0) {
    if (Failed) RegimeText = RegimeReport(TMeasures{}, TRegime::Failed);
    return;
  }
  const TMeasures settled =
      Failed ? SettledMeasures.SampleAfterFailure(World) : SettledMeasures.Sample(World);
  const std::optional<TRegime> regime =
      RegimeOf(settled, static_cast<std::int64_t>(World.Agents.size()), Failed.has_value());
  if (regime) RegimeText = RegimeReport(settled, regime);
}

void TPageRun::PictureFailedStep() {
  // A separate generator and recorder keep the replay from advancing the run's own.
  TRandomGenerator random;
  TWorld again(Host, random);
  TMeasureRecorder unused;
  LoadWorldState(KeptState, again, random, unused);
  MakeFailedStepAgain(again, Failed->Step);
  Compose(again, Shown);
  ShownIsCurrent = true;
}

const TRgbPicture& TPageRun::Picture() {
  if (!ShownIsCurrent && World.Exists()) {
    Compose(World, Shown);
    ShownIsCurrent = true;
  }
  return Shown;
}

TRgbPicture TPageRun::Visits() const { return VisitsPicture(World.Cells, World.CellSize); }

}  // namespace trevolin
