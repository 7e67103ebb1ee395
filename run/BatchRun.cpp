#include "BatchRun.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <optional>

#include "BatchOptions.h"
#include "FileError.h"
#include "Interrupt.h"
#include "ProgressBar.h"
#include "RandomGenerator.h"
#include "WorldFile.h"
#include "WorldRun.h"

namespace trevolin {

namespace {

constexpr const char* kProgram = "trevolin-batch";

class TBatchRun {
 public:
  TBatchRun(const TBatchOptions& options, std::ostream& out, std::ostream& err,
            bool showProgress);

  // Makes sure the outputs can be written before the run starts; raises
  // EBadOption naming the option when one cannot.
  void PrepareOutputs();
  // The run and its report; the exit status.
  int Run();
  void StartFrom(const TWorldFile& file) { World.StartFrom(file); }

 private:
  // Steps the world to the end and finishes every file; the exit status. A
  // failure is reported on Err.
  int StepToTheEnd();
  void Report(double seconds, const TRunOutcome& outcome);

  const TBatchOptions& Options;
  std::ostream& Out;
  std::ostream& Err;
  // A run seeded from the clock takes one seed and keeps it, so that it can be repeated.
  std::uint64_t Seed;
  TWorldRun World;
  TProgressBar Progress;
  TRunOutcome Outcome;
};

TBatchRun::TBatchRun(const TBatchOptions& options, std::ostream& out, std::ostream& err,
                     bool showProgress)
    : Options(options),
      Out(out),
      Err(err),
      Seed(options.Seed.value_or(TRandomGenerator().Seed())),
      // The CSV grows in place, so that a person can follow it; every picture is whole.
      World(options, Seed, TPlacement::InPlace, TPlacement::Whole),
      Progress(err, showProgress, options.Steps) {}

void TBatchRun::PrepareOutputs() {
  if (!Options.PngFile.empty()) {
    const std::filesystem::path folder = std::filesystem::path(Options.PngFile).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder)) {
      throw EBadOption("--png: there is no folder '" + folder.string() + "'");
    }
  }
  if (!Options.FramesDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(Options.FramesDir, error);
    if (error) {
      throw EBadOption("--frames: cannot make the folder '" + Options.FramesDir +
                       "': " + error.message());
    }
  }
  try {
    World.OpenRecord();
  } catch (const EFileError& e) {
    throw EBadOption(std::string("--csv: ") + e.what());
  }
  try {
    World.OpenSeries();
  } catch (const EFileError& e) {
    throw EBadOption(std::string("--series: ") + e.what());
  }
}

int TBatchRun::Run() {
  const auto start = std::chrono::steady_clock::now();
  const int status = StepToTheEnd();
  Report(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), Outcome);
  return status;
}

int TBatchRun::StepToTheEnd() {
  try {
    Outcome = World.Run([this](std::int32_t step) { Progress.Show(step); });
    Progress.Finish();
    if (!Outcome.Failure.empty()) Err << Outcome.Failure << '\n';
    // After a failed step too: the picture shows the world as that step left it.
    World.Finish();
  } catch (const EFileError& e) {
    Progress.Finish();
    Err << kProgram << ": " << e.what() << '\n';
    return 1;
  }
  if (Outcome.Interrupted) return InterruptedStatus(InterruptSignal());
  return Outcome.Failure.empty() ? 0 : 1;
}

void TBatchRun::Report(double seconds, const TRunOutcome& outcome) {
  Out << "seed: " << Seed << '\n'
      << "steps completed: " << outcome.Last.Step << '\n'
      << std::fixed << std::setprecision(3) << "wall time: " << seconds << " s\n"
      << std::setprecision(1)
      << "steps per second: " << (seconds > 0 ? outcome.Last.Step / seconds : 0.0) << '\n';
  if (outcome.Interrupted) Out << "interrupted after " << outcome.Last.Step << " steps\n";
  if (outcome.Regime) {
    Out << RegimeReport(outcome.Last, outcome.Regime) << '\n';
  }
}

// The world file of --state-in, whose options and seed become the run's.
TWorldFile StartFile(TBatchOptions& options) {
  try {
    TWorldFile file = ReadWorldFile(options.StateIn);
    options.Parameters = file.Options.Parameters;
    options.Seed = file.Options.Seed;
    return file;
  } catch (const EFileError& e) {
    throw EBadOption(std::string("--state-in: ") + e.what());
  }
}

}  // namespace

int BatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool showProgress) {
  try {
    TBatchOptions options = ParseOptions(args);
    if (options.Help) {
      out << HelpText();
      return 0;
    }
    if (options.Version) {
      out << kProgram << " " << TREVOLIN_VERSION << '\n';
      return 0;
    }
    std::optional<TWorldFile> start;
    if (!options.StateIn.empty()) start = StartFile(options);
    TBatchRun run(options, out, err, showProgress);
    if (start) run.StartFrom(*start);
    run.PrepareOutputs();
    return run.Run();
  } catch (const EBadOption& e) {
    err << kProgram << ": " << e.what() << " (see --help)\n";
    return 2;
  }
}

}  // namespace trevolin
