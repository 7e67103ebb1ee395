#include "WorldRun.h"

#include <filesystem>
#include <memory>

#include "Errors.h"
#include "Interrupt.h"
#include "MeasureColumns.h"
#include "OutputFile.h"
#include "RasterLayer.h"
#include "VisitsPicture.h"
#include "WorldState.h"

namespace trevolin {

namespace {

// Frame number n (1, 2, ...) in dir, numbered so that the names sort in order.
std::string FramePath(const std::string& dir, std::int32_t n) {
  return (std::filesystem::path(dir) / ("frame-" + NumberForName(n) + ".png")).string();
}

// The film writer's errors are the run's file errors.
template <class TAction>
void AsFileError(TAction action) {
  try {
    action();
  } catch (const EFilmError& e) {
    throw EFileError(e.what());
  }
}

}  // namespace

std::string RegimeReport(const TMeasures& settled, const std::optional<TRegime>& regime) {
  return "regime over steps " + std::to_string(settled.Step - settled.IntervalSteps + 1) + " to " +
         std::to_string(settled.Step) + ": " + RegimeName(regime);
}

void MakeFailedStepAgain(TWorld& world, std::int32_t failed) {
  try {
    while (world.StepCount < failed) {
      world.Painting = world.StepCount + 1 >= failed - 1;
      world.SimStep();
    }
  } catch (const ESimError&) {
    // The same fault at the same place: the run is made again exactly.
  }
}

TWorldRun::TWorldRun(const TBatchOptions& options, std::uint64_t seed,
                     TPlacement recordPlacement, TPlacement picturePlacement)
    : Options(options),
      Seed(seed),
      RecordPlacement(recordPlacement),
      Random(seed),
      Host(options.Parameters),
      World(Host, Random),
      Png(options.Scale, picturePlacement),
      Stop([] { return InterruptSignal() != 0; }) {}

void TWorldRun::StartFrom(const TWorldFile& file) { StartFile = &file; }

void TWorldRun::StartWorld(TWorld& world, TRandomGenerator& random,
                           TMeasureRecorder& recorder) const {
  if (StartFile) {
    LoadWorldFileState(*StartFile, world, random, recorder);
  } else {
    world.SetupWorld();
  }
}

void TWorldRun::ShareLoadedCounts() {
  SettledMeasures.TakeCounts(SeriesMeasures);
  StepMeasures.TakeCounts(SeriesMeasures);
  StepMeasures.StartInterval(World.Cells);
}

void TWorldRun::UseOneThread() { World.Threads = 1; }

void TWorldRun::OpenRecord() {
  if (!Options.CsvFile.empty()) Csv.emplace(Options.CsvFile, RecordPlacement, kStepHeader);
}

void TWorldRun::OpenSeries() {
  if (!Options.SeriesFile.empty()) {
    Series.emplace(Options.SeriesFile, RecordPlacement, SampleHeader());
    SampleTo([this](const TMeasures& sample) { Series->Add(SampleRow(sample)); });
  }
}

void TWorldRun::StopWhen(std::function<bool()> stop) { Stop = std::move(stop); }

void TWorldRun::SampleTo(TSampleSink sink) { Sinks.push_back(std::move(sink)); }

TRunOutcome TWorldRun::Run(const std::function<void(std::int32_t)>& afterStep) {
  TRunOutcome outcome;
  if (!Options.FilmFile.empty()) {
    AsFileError([this] {
      Film = StartFilm(Options.FilmFile, Options.Parameters.Width, Options.Parameters.Height);
    });
  }
  try {
    if (!Stop()) {
      StartWorld(World, Random, SeriesMeasures);
      if (StartFile) ShareLoadedCounts();
    }
    while (World.StepCount < Options.Steps && !Stop()) {
      World.Painting = PicturesStep(World.StepCount + 1);
      World.SimStep();
      MeasureStep();
      RecordStep();
      afterStep(World.StepCount);
    }
    outcome.Interrupted = World.StepCount < Options.Steps;
    if (!Options.StateOut.empty() && World.Exists()) {
      KeptState = WorldFileBytes(Options, Seed, SaveWorldState(World, Random, SeriesMeasures));
    }
  } catch (const ESimError& e) {
    outcome.Failure = e.what();
    Failed = true;
  }
  MeasureEnd(outcome);
  return outcome;
}

void TWorldRun::MeasureStep() {
  SettledMeasures.CountStep(World);
  if (!Sinks.empty() || !Options.StateOut.empty()) SeriesMeasures.CountStep(World);
  if (Csv) {
    StepMeasures.CountStep(World);
    Csv->Add(StepRow(StepMeasures.Sample(World)));
  }
  if (!Sinks.empty() && SamplesStep(World.StepCount)) AddSample(SeriesMeasures.Sample(World));
  // The settled measures leave out the first half.
  if (World.StepCount == Options.Steps / 2) SettledMeasures.StartInterval(World.Cells);
}

void TWorldRun::MeasureEnd(TRunOutcome& outcome) {
  if (!World.Exists() || World.StepCount == 0) {
    if (Failed) outcome.Regime = TRegime::Failed;
    return;
  }
  // After a failure the world is no longer that of the last completed step; the
  // recorders say what they can of it.
  const auto sample = [this](TMeasureRecorder& recorder) {
    return Failed ? recorder.SampleAfterFailure(World) : recorder.Sample(World);
  };
  outcome.Last = sample(SettledMeasures);
  outcome.Regime = RegimeOf(outcome.Last, static_cast<std::int64_t>(World.Agents.size()), Failed);
  // The series ends with the last completed step, whether it is the last step or
  // one after which the run stopped.
  if (!Sinks.empty() && !SamplesStep(World.StepCount)) {
    AddSample(sample(SeriesMeasures));
  }
}

void TWorldRun::Finish() {
  if (Csv) Csv->Close();
  if (Series) Series->Close();
  if (Film) AsFileError([this] { Film->Finish(); });
  if (!KeptState.empty()) WriteWholeFile(Options.StateOut, KeptState, TPlacement::Whole);
  if (!World.Exists()) return;
  // After a failed step, the visits as it left them, as its run's measures count them.
  if (!Options.VisitsPngFile.empty()) {
    Png.Write(Options.VisitsPngFile, VisitsPicture(World.Cells, World.CellSize));
  }
  if (!Options.PngFile.empty()) WriteFinalPicture();
}

void TWorldRun::WriteFinalPicture() {
  const std::int32_t failed = World.StepCount + 1;
  // Painted itself, on the painted picture of the step before, the failed step
  // shows already what the window shows.
  if (Failed && !(PicturesStep(failed) && (failed == 1 || PicturesStep(failed - 1)))) {
    WriteFailedStepPicture();
    return;
  }
  // A run that ended early, by a failure or a signal, may have left its last step
  // unpainted: the world paints itself as it stands.
  if (!World.Painting) World.PaintWorld();
  WritePicture(Options.PngFile);
}

bool TWorldRun::PicturesStep(std::int32_t step) const {
  const bool last = step == Options.Steps && !Options.PngFile.empty();
  const bool framed = !Options.FramesDir.empty() || !Options.FilmFile.empty();
  return last || (framed && step % Options.Every == 0);
}

// Every Every-th step; the run adds its last completed step.
bool TWorldRun::SamplesStep(std::int32_t step) const { return step % Options.Every == 0; }

void TWorldRun::RecordStep() {
  if (World.StepCount % Options.Every != 0) return;
  if (!Options.FramesDir.empty()) {
    WritePicture(FramePath(Options.FramesDir, World.StepCount / Options.Every));
  }
  if (Film) {
    ComposeLayers(RasterOf(World.CellLayer), RasterOf(World.AgentLayer), Composed);
    AsFileError([this] { Film->AddFrame(Composed); });
  }
}

void TWorldRun::WriteFailedStepPicture() {
  TRandomGenerator random(Seed);
  TWorld again(Host, random);
  again.Threads = World.Threads;
  TMeasureRecorder unused;
  StartWorld(again, random, unused);
  MakeFailedStepAgain(again, World.StepCount + 1);
  Png.Write(Options.PngFile, RasterOf(again.CellLayer), RasterOf(again.AgentLayer));
}

void TWorldRun::AddSample(const TMeasures& sample) {
  for (const TSampleSink& sink : Sinks) sink(sample);
}

void TWorldRun::WritePicture(const std::string& path) {
  Png.Write(path, RasterOf(World.CellLayer), RasterOf(World.AgentLayer));
}

}  // namespace trevolin
