// The run the page shows: the window's world, stepped as the page asks, with
// what the window and trevolin-batch make of it: the step caption, the picture
// as the panel shows it (after a failed step too), the per-step record, the
// visits picture and the regime of the run's second half.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "Measures.h"
#include "PageHost.h"
#include "Picture.h"
#include "RandomGenerator.h"
#include "Regime.h"
#include "World.h"

namespace trevolin {

// A step that failed: its number and the message it failed with.
struct TFailedStep {
  std::int32_t Step = 0;
  std::string Message;
};

class TPageRun {
 public:
  // lastStep: the run's length, whose second half the regime is told from.
  TPageRun(TPageControls controls, std::int32_t lastStep);

  // The controls for the steps and setups to come.
  void SetControls(const TPageControls& controls);
  const TPageControls& Controls() const { return Host.Controls; }

  // "new Setup": a new world from seed and the controls; raises the window's
  // messages (too many agents, a count or size that is not a number).
  void Setup(std::uint64_t seed);
  bool Exists() const { return World.Exists(); }
  std::int32_t LastStep() const { return FLastStep; }
  std::int32_t StepCount() const { return World.StepCount; }
  const std::string& StepsCaption() const { return Host.StepsCaption; }

  // Steps until budget is spent, a step fails or the step count reaches stopAt
  // (0: none), and paints the last of them, as the window paints every step: the
  // picture of the last step shows its agents where they stood while it painted.
  // The others run unpainted, the picture being shown once a frame. A zero
  // budget takes one step. Returns the steps completed; Failure() says whether
  // the next one failed.
  std::int32_t StepFor(std::chrono::duration<double, std::milli> budget, std::int32_t stopAt);
  const std::optional<TFailedStep>& Failure() const { return Failed; }

  // The panel's picture of the last step, as the step painted it; a new world's, painted now.
  const TRgbPicture& Picture();
  // The per-step record of the steps since the setup: trevolin-batch --csv's bytes.
  const std::string& Csv() const { return Record; }
  // The picture of the cells' visits, as trevolin-batch --visits-png draws it.
  TRgbPicture Visits() const;
  // "regime over steps A to B: NAME", once the run has reached its last step or
  // failed before it; empty until then, and where trevolin-batch tells no regime
  // (a run too short to tell or without agents).
  const std::string& RegimeLine() const { return RegimeText; }

 private:
  // One step, counted and recorded, painted when paint is set. False when it
  // failed.
  bool Step(bool paint);
  // The world's state before the coming steps, kept for a failure's picture.
  // Kept only before a run of steps: its layers then hold the picture of its step.
  void KeepStateIfDue();
  void CountStep();
  void TellRegime();
  // The picture of the failed step, made again from the kept state.
  void PictureFailedStep();

  TPageHost Host;
  std::int32_t FLastStep;
  TRandomGenerator Random;
  TWorld World;
  TMeasureRecorder StepMeasures{{.CellMeasures = false}};
  TMeasureRecorder SettledMeasures;
  std::string Record;
  std::string RegimeText;
  std::optional<TFailedStep> Failed;
  TRgbPicture Shown;
  bool ShownIsCurrent = false;
  // The state before some earlier step, from which a failed step is made again.
  // Taken anew whenever the controls change, so that they are the same on the
  // way again.
  std::string KeptState;
  std::int32_t KeptStep = -1;
  // How long the last step took: a run of steps paints the step it expects to
  // end its budget.
  std::chrono::duration<double, std::milli> LastStepTime{0};
};

}  // namespace trevolin
