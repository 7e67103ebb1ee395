// One run of a world, from its options through its steps to its files: the unit
// trevolin-batch runs once and trevolin-sweep runs for every run of its plan.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BatchHost.h"
#include "BatchOptions.h"
#include "CsvRecord.h"
#include "Film.h"
#include "Measures.h"
#include "PngWriter.h"
#include "RandomGenerator.h"
#include "Regime.h"
#include "World.h"
#include "WorldFile.h"

namespace trevolin {

// How a run ended and what its agents did.
struct TRunOutcome {
  std::string Failure;       // the message of the step that failed; empty when none did
  bool Interrupted = false;  // a signal stopped it before its last step
  // Sampled after the last completed step, its interval the run's second half
  // (from step Steps / 2 on), where the run has settled; its run counts the whole
  // run's. Step 0 before any step.
  TMeasures Last;
  // What the agents ended up doing, told from Last; none where it cannot be told.
  std::optional<TRegime> Regime;
};

// Receives a run's samples of its measures, in step order.
using TSampleSink = std::function<void(const TMeasures&)>;

// "regime over steps A to B: NAME": the regime told from settled, over its interval.
std::string RegimeReport(const TMeasures& settled, const std::optional<TRegime>& regime);

// Steps world, set up or loaded before step failed, up to step failed, which
// fails again exactly as it did, the steps from failed - 1 on painted: the
// picture the window shows after that failure, the failing step's painting
// (the cells levelled before the fault, the agent layer as far as it got) over
// the picture of the step before.
void MakeFailedStepAgain(TWorld& world, std::int32_t failed);

class TWorldRun {
 public:
  // The run options describe, with seed. The per-step record and the pictures are
  // written as the placements say.
  TWorldRun(const TBatchOptions& options, std::uint64_t seed, TPlacement recordPlacement,
            TPlacement picturePlacement);

  // Starts from the world file keeps instead of a setup; file outlives the run.
  void StartFrom(const TWorldFile& file);
  // Keeps every step on the calling thread, for runs that share the cores.
  void UseOneThread();
  // Creates the per-step record, if the options ask for one; raises EFileError.
  void OpenRecord();
  // Creates the series file, if the options ask for one; raises EFileError.
  void OpenSeries();
  // Hands sink the run's samples: the measures after every Every-th completed step
  // (the options' Every) and after the last completed step, whether the run reached
  // its last step or stopped early. Before Run.
  void SampleTo(TSampleSink sink);
  // Makes stop, asked before the setup and between two steps, what stops the run
  // early, in place of a signal to the program: for a caller with signals of its own.
  void StopWhen(std::function<bool()> stop);
  // Steps from the setup to the last step, a failed step or an interrupt, with
  // every completed step's record, frame, film frame and sample; afterStep(step)
  // follows each. Raises EFileError, for the film too (and whatever the sink raises).
  TRunOutcome Run(const std::function<void(std::int32_t)>& afterStep);
  // Closes the record, finishes the film and writes the final pictures, which
  // show the world as the run left it; raises EFileError.
  void Finish();

 private:
  // Whether step is pictured: only those steps are painted.
  bool PicturesStep(std::int32_t step) const;
  bool SamplesStep(std::int32_t step) const;
  // Sets world up, or loads it from the start file with recorder's counts.
  void StartWorld(TWorld& world, TRandomGenerator& random, TMeasureRecorder& recorder) const;
  // Every recorder takes the loaded counts; the per-step record's interval is a step.
  void ShareLoadedCounts();
  // Counts the completed step in every recorder and takes the samples it is due for.
  void MeasureStep();
  // The samples after the last completed step, once the run has stopped.
  void MeasureEnd(TRunOutcome& outcome);
  void RecordStep();
  void AddSample(const TMeasures& sample);
  void WritePicture(const std::string& path);
  // The --png picture: the world after the last completed step or the failed one.
  void WriteFinalPicture();
  // The picture the window shows after the failed step: the run made again from
  // its seed.
  void WriteFailedStepPicture();

  const TBatchOptions& Options;
  std::uint64_t Seed;
  TPlacement RecordPlacement;
  TRandomGenerator Random;
  TBatchHost Host;
  TWorld World;
  TPngWriter Png;
  std::optional<TCsvRecord> Csv;
  std::unique_ptr<TFilm> Film;
  std::vector<std::uint32_t> Composed;  // a film frame, reused
  bool Failed = false;                  // a step failed
  std::optional<TCsvRecord> Series;
  // Sampled after every step for the per-step record, which takes only what is
  // cheap; as the series asks; and at the run's half and end.
  TMeasureRecorder StepMeasures{{.CellMeasures = false}};
  // The series' recorder is also the one a kept state holds.
  TMeasureRecorder SeriesMeasures{{.TrailLeastFollows = Options.TrailFollows}};
  TMeasureRecorder SettledMeasures{{.TrailLeastFollows = Options.TrailFollows}};
  std::vector<TSampleSink> Sinks;
  std::function<bool()> Stop;  // whether to stop before the next step
  const TWorldFile* StartFile = nullptr;  // none: a setup
  // The world file after the last completed step, for --state-out.
  std::string KeptState;
};

}  // namespace trevolin
