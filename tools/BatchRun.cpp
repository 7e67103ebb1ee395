#include "BatchRun.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <optional>

#include "BatchHost.h"
#include "BatchOptions.h"
#include "CsvRecord.h"
#include "Errors.h"
#include "PngWriter.h"
#include "ProgressBar.h"
#include "RandomGenerator.h"
#include "World.h"

namespace trevolin {

namespace {

constexpr const char* kProgram = "trevolin-batch";

// Frame number n (1, 2, ...) in dir, numbered so that the names sort in order.
std::string FramePath(const std::string& dir, std::int32_t n) {
  std::string number = std::to_string(n);
  if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
  return (std::filesystem::path(dir) / ("frame-" + number + ".png")).string();
}

const TRasterLayer& Raster(const std::unique_ptr<TCanvas>& layer) {
  return dynamic_cast<const TRasterLayer&>(*layer);
}

class TBatchRun {
 public:
  TBatchRun(const TBatchOptions& options, std::ostream& out, std::ostream& err,
            bool showProgress);

  // Makes sure the outputs can be written before the run starts; raises
  // EBadOption naming the option when one cannot.
  void PrepareOutputs();
  // The run and its report; the exit status.
  int Run();

 private:
  // Sets the world up and steps it to the end, with every file; false after a
  // failure, which is reported on Err.
  bool StepToTheEnd();
  // The setup and the steps with their records; false after a failed step.
  bool RunSteps();
  // The CSV row and the frame of the step just completed.
  void RecordStep();
  void WritePicture(const std::string& path);
  void Report(double seconds);

  const TBatchOptions& Options;
  std::ostream& Out;
  std::ostream& Err;
  // A run seeded from the clock takes one seed and keeps it, so that it can be repeated.
  std::uint64_t Seed;
  TRandomGenerator Random;
  TBatchHost Host;
  TWorld World;
  TPngWriter Png;
  std::optional<TCsvRecord> Csv;
  TProgressBar Progress;
};

TBatchRun::TBatchRun(const TBatchOptions& options, std::ostream& out, std::ostream& err,
                     bool showProgress)
    : Options(options),
      Out(out),
      Err(err),
      Seed(options.Seed.value_or(TRandomGenerator().Seed())),
      Random(Seed),
      Host(options.Parameters),
      World(Host, Random),
      Png(options.Scale),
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
  if (!Options.CsvFile.empty()) {
    try {
      Csv.emplace(Options.CsvFile);
    } catch (const EFileError& e) {
      throw EBadOption(std::string("--csv: ") + e.what());
    }
  }
}

int TBatchRun::Run() {
  const auto start = std::chrono::steady_clock::now();
  const bool completed = StepToTheEnd();
  Report(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return completed ? 0 : 1;
}

bool TBatchRun::StepToTheEnd() {
  try {
    const bool completed = RunSteps();
    Progress.Finish();
    // After a failed step too: the picture shows the world as that step left it.
    if (!Options.PngFile.empty() && World.Exists()) WritePicture(Options.PngFile);
    return completed;
  } catch (const EFileError& e) {
    Progress.Finish();
    Err << kProgram << ": " << e.what() << '\n';
  }
  return false;
}

bool TBatchRun::RunSteps() {
  try {
    World.SetupWorld();
    while (World.StepCount < Options.Steps) {
      World.SimStep();
      RecordStep();
      Progress.Show(World.StepCount);
    }
    return true;
  } catch (const ESimError& e) {
    Err << e.what() << '\n';
  }
  return false;
}

void TBatchRun::RecordStep() {
  if (Csv) Csv->AddStep(World);
  if (!Options.FramesDir.empty() && World.StepCount % Options.Every == 0) {
    WritePicture(FramePath(Options.FramesDir, World.StepCount / Options.Every));
  }
}

void TBatchRun::WritePicture(const std::string& path) {
  Png.Write(path, Raster(World.CellLayer), Raster(World.AgentLayer));
}

void TBatchRun::Report(double seconds) {
  Out << "seed: " << Seed << '\n'
      << "steps completed: " << World.StepCount << '\n'
      << std::fixed << std::setprecision(3) << "wall time: " << seconds << " s\n"
      << std::setprecision(1)
      << "steps per second: " << (seconds > 0 ? World.StepCount / seconds : 0.0) << '\n';
}

}  // namespace

int BatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool showProgress) {
  try {
    const TBatchOptions options = ParseOptions(args);
    if (options.Help) {
      out << HelpText();
      return 0;
    }
    TBatchRun run(options, out, err, showProgress);
    run.PrepareOutputs();
    return run.Run();
  } catch (const EBadOption& e) {
    err << kProgram << ": " << e.what() << " (see --help)\n";
    return 2;
  }
}

}  // namespace trevolin
