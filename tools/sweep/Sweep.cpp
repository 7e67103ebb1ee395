#include "Sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "Baseline.h"
#include "FileError.h"
#include "FolderLock.h"
#include "Interrupt.h"
#include "OutputFile.h"
#include "ProgressBar.h"
#include "PngWriter.h"
#include "SweepOptions.h"
#include "SweepPictures.h"
#include "SweepPlan.h"
#include "SweepRecords.h"
#include "SweepSeries.h"
#include "WorldRun.h"

namespace trevolin {

namespace {

constexpr const char* kProgram = "trevolin-sweep";

namespace fs = std::filesystem;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  if (!(text << file.rdbuf())) throw EFileError("cannot read '" + path.string() + "'");
  return text.str();
}

// The first line of plan.txt: a plan is only the same plan under the same program.
std::string VersionLine() { return std::string(kProgram) + " " + TREVOLIN_VERSION; }

// plan.txt: the program and its version, then the plan's options, one a line.
std::string PlanText(const std::vector<std::string>& plan) {
  std::string text = VersionLine() + "\n";
  for (const std::string& line : plan) text += line + "\n";
  return text;
}

// The lines of a plan.txt text: the version, then the plan's options.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Files a write stopped by a kill left under their temporary names. One that
// cannot be removed does no harm: no name of the sweep's is ever given to it.
void RemoveLeftovers(const fs::path& dir) {
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(dir, error)) {
    if (entry.path().filename().string().find(".partial-") != std::string::npos) {
      fs::remove(entry.path(), error);
    }
  }
}

// The records of a complete sweep: its tables hold them now. Raises EFileError.
void RemoveRecords(const std::string& dir) {
  std::error_code error;
  fs::remove_all(RecordsDir(dir), error);
  if (error) throw EFileError("cannot remove '" + RecordsDir(dir) + "': " + error.message());
}

// The plan lines of dir's plan.txt, after its version line; none when another
// version of the program made it.
std::optional<std::vector<std::string>> StoredPlanLines(const std::string& dir) {
  const std::vector<std::string> text = TextLines(ReadText(fs::path(dir) / "plan.txt"));
  if (text.empty() || text.front() != VersionLine()) return std::nullopt;
  return std::vector<std::string>(text.begin() + 1, text.end());
}

// The options of plan lines as plan.txt keeps them.
TSweepOptions PlanOptionsOf(std::vector<std::string> lines) {
  lines.insert(lines.end(), {"--out", "."});
  return ParseSweepOptions(lines);
}

// Takes the sweep's folder for this process, making it unless it is to be
// resumed; raises EBadOption when it cannot be made or holds no sweep to resume,
// EFolderInUse when another sweep holds it.
TFolderLock TakeFolder(const std::string& dir, bool resume) {
  if (resume && !fs::exists(fs::path(dir) / "plan.txt")) {
    throw EBadOption("--resume: '" + dir + "' holds no sweep");
  }
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw EBadOption("--out: cannot make the folder '" + dir + "': " + error.message());
  try {
    return TFolderLock(dir, TFolderLock::TKind::Exclusive);
  } catch (const EFileError& e) {
    throw EBadOption(std::string("--out: ") + e.what());
  }
}

// The folders the runs' files go into; raises EBadOption when one cannot be made.
void MakeRunFolders(const std::string& dir, bool perStep) {
  std::error_code error;
  for (const char* folder : {"pictures", "records", perStep ? "runs" : ""}) {
    fs::create_directories(fs::path(dir) / folder, error);
    if (error) throw EBadOption("--out: cannot make the folder '" + dir + "': " + error.message());
  }
}

// Makes the sweep in dir, which this process holds, ready to go on; raises
// EBadOption unless it has the runs and files of options, which its plan.txt
// may give in other words.
void PrepareResumedFolder(const std::string& dir, const TSweepOptions& options) {
  const std::optional<std::vector<std::string>> lines = StoredPlanLines(dir);
  bool same = false;
  try {
    same = lines && SamePlan(PlanOptionsOf(*lines), options);
  } catch (const EBadOption&) {
    // A plan this program no longer takes is not this one.
  }
  if (!same) throw EBadOption("--resume: '" + dir + "' holds another plan");
  RemoveLeftovers(dir);
  MakeRunFolders(dir, options.PerStep);
}

// Makes the new sweep's folder, which this process holds, ready and writes its
// plan.txt; raises EBadOption when it cannot be written or holds another sweep.
void PrepareFolder(const std::string& dir, const std::string& planText, bool perStep) {
  const fs::path plan = fs::path(dir) / "plan.txt";
  if (fs::exists(plan)) {
    throw EBadOption("--out: '" + dir + "' holds a sweep already; --resume it or choose another folder");
  }
  MakeRunFolders(dir, perStep);
  try {
    WriteWholeFile(plan.string(), planText, TPlacement::Durable);
  } catch (const EFileError& e) {
    throw EBadOption(std::string("--out: ") + e.what());
  }
}

// What dir lacks of what a completed run leaves, each named in a sentence: its
// files, and its rows of series.csv when the plan samples every `every` steps.
std::vector<std::string> MissingParts(const std::string& dir, std::int64_t run,
                                      const TRunRecord& record, bool perStep, std::int32_t every) {
  std::vector<std::string> missing;
  for (const std::string& path : RunFiles(dir, run, perStep)) {
    if (!fs::exists(path)) missing.push_back("'" + path + "' is missing");
  }
  if (!HoldsItsSeries(record, every)) {
    missing.push_back("rows of run " + std::to_string(run) + " in '" +
                      (fs::path(dir) / "series.csv").string() + "' are missing");
  }
  return missing;
}

// Raises EBadOption when a thumbnail edge of thumb makes a sheet too large to write.
void CheckSheetSize(const TSweepPlan& plan, std::int32_t thumb) {
  try {
    TContactSheet(plan.Varied(), thumb, plan.FixedCaption());
  } catch (const std::length_error& e) {
    throw EBadOption("--thumb: " + std::to_string(thumb) + " makes the sheet too large: " + e.what());
  }
}

// The first seed's picture of every combination, and its status.
TSheetPlan SheetPlan(const std::string& dir, const TSweepPlan& plan, const TRunRecords& records) {
  TSheetPlan sheet{plan.Varied(), {}, plan.FixedCaption()};
  for (std::int64_t combination = 0; combination < plan.Combinations(); ++combination) {
    const std::int64_t run = combination * plan.SeedsPerCombination();
    const auto found = records.find(run);
    sheet.Entries.push_back(
        {PicturePath(dir, run), found == records.end() ? "not run" : ReadResult(found->second.Row).Status});
  }
  return sheet;
}

// n things, in the singular for one.
std::string Counted(std::int64_t n, const std::string& thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// What the heat map's cells pool, and how many completed runs each holds.
std::string PoolNote(const TSweepPlan& plan, const std::vector<std::int64_t>& counts) {
  std::string pooled;
  const std::vector<TSweepAxis> axes = plan.Varied();
  for (std::size_t a = 2; a < axes.size(); ++a) {
    pooled += std::to_string(axes[a].Values.size()) + " values of " + axes[a].Name + " x ";
  }
  pooled += Counted(plan.SeedsPerCombination(), "seed");
  const auto [least, most] = std::minmax_element(counts.begin(), counts.end());
  const std::string held = *least == *most
                               ? Counted(*least, "completed run")
                               : std::to_string(*least) + " to " + Counted(*most, "completed run");
  return "Each cell pools " + pooled + ": the mean of " + held;
}

// The means over every completed run of each cell of the first two varied
// parameters, whatever the further parameters and the seeds.
void WriteHeatMap(const std::string& path, const TSweepPlan& plan, const TRunRecords& records) {
  const std::vector<TSweepAxis> axes = plan.Varied();
  const std::size_t cells = axes[0].Values.size() * axes[1].Values.size();
  std::vector<double> visited(cells);
  std::vector<double> reuse(cells);
  std::vector<std::int64_t> visitedCount(cells);
  std::vector<std::int64_t> reuseCount(cells);
  for (const auto& [run, record] : records) {
    const TRunResult result = ReadResult(record.Row);
    if (!result.Ok()) continue;
    const std::vector<std::size_t> at = plan.VariedIndices(plan.Combination(run));
    const std::size_t cell = at[0] * axes[1].Values.size() + at[1];
    if (result.VisitedFraction) {
      visited[cell] += *result.VisitedFraction;
      ++visitedCount[cell];
    }
    if (result.ReuseShare) {
      reuse[cell] += *result.ReuseShare;
      ++reuseCount[cell];
    }
  }
  const auto means = [](const std::vector<double>& sums, const std::vector<std::int64_t>& counts) {
    std::vector<std::optional<double>> result(sums.size());
    for (std::size_t i = 0; i < sums.size(); ++i) {
      if (counts[i] > 0) result[i] = sums[i] / static_cast<double>(counts[i]);
    }
    return result;
  };
  WritePng(path,
           MakeHeatMap(axes[0], axes[1], means(visited, visitedCount), means(reuse, reuseCount),
                       PoolNote(plan, visitedCount)),
           TPlacement::Durable);
}

// The tables of the runs there are and, once the sweep has every run, the files
// made from the whole plan; raises EFileError. Those wait, so that a stopped
// sweep takes time for the runs it did and none for the plan.
void WriteSweepFiles(const std::string& dir, const TSweepPlan& plan, const TRunRecords& records,
                     std::int32_t thumb, bool complete) {
  const fs::path folder(dir);
  WriteWholeFile((folder / "runs.csv").string(), RunsCsv(records), TPlacement::Durable);
  WriteWholeFile((folder / "timings.csv").string(), TimingsCsv(records), TPlacement::Durable);
  if (plan.Every() > 0) {
    WriteWholeFile((folder / "series.csv").string(), SeriesCsv(records), TPlacement::Durable);
  }
  if (!complete) return;
  WriteWholeFile((folder / "summary.csv").string(), SummaryCsv(plan, records), TPlacement::Durable);
  if (const std::optional<std::string> baseline = BaselineCsv(plan, records)) {
    WriteWholeFile((folder / "baseline.csv").string(), *baseline, TPlacement::Durable);
  }
  if (plan.Every() > 0) WriteSeriesSummaries(dir, plan, records);
  WritePng((folder / "sheet.png").string(), MakeContactSheet(SheetPlan(dir, plan, records), thumb),
           TPlacement::Durable);
  if (plan.Varied().size() >= 2) WriteHeatMap((folder / "heatmap.png").string(), plan, records);
}

}  // namespace

TFolderLock OpenSweepFolder(const TSweepOptions& options, const TSweepPlan& plan,
                            TRunRecords& records) {
  CheckSheetSize(plan, options.Thumb);
  TFolderLock folder = TakeFolder(options.Out, options.Resume);
  if (options.Resume) {
    PrepareResumedFolder(options.Out, options);
    records = LoadRecords(options.Out);
    // A run with a file missing is run again.
    std::erase_if(records, [&](const auto& entry) {
      return !MissingParts(options.Out, entry.first, entry.second, options.PerStep, plan.Every())
                  .empty();
    });
  } else {
    PrepareFolder(options.Out, PlanText(options.Plan), options.PerStep);
  }
  return folder;
}

void FinishSweepFolder(const TSweepOptions& options, const TSweepPlan& plan,
                       const TRunRecords& records, bool complete) {
  WriteSweepFiles(options.Out, plan, records, options.Thumb, complete);
  if (complete) RemoveRecords(options.Out);
}

namespace {

std::string JoinedValues(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += (text.empty() ? "" : ",") + value;
  return text;
}

class TSweep {
 public:
  TSweep(const TSweepOptions& options, std::ostream& out, std::ostream& err, bool showProgress);

  void Prepare();
  // The runs and the tables; the exit status.
  int Run();

 private:
  // A worker: takes the next run to do until none is left or the sweep stops.
  void Work();
  void RunOne(std::int64_t run);
  void Finished(std::int64_t run, const TRunRecord& record, bool stoppedWithError);
  std::string ProgressNote() const;
  void Report(double seconds, bool interrupted) const;

  const TSweepOptions& Options;
  std::ostream& Out;
  std::ostream& Err;
  TSweepPlan Plan;
  std::optional<TFolderLock> Folder;  // held from Prepare to the end
  TRunRecords Records;
  std::vector<std::int64_t> Todo;
  std::atomic<std::size_t> Next{0};
  std::atomic<bool> Stopped{false};
  std::mutex Lock;  // guards what follows
  std::string FileError;
  std::int32_t Done = 0;
  std::int32_t StoppedWithError = 0;
  bool ShowProgress;
  std::optional<TProgressBar> Progress;  // drawn once the runs to do are known
  std::chrono::steady_clock::time_point Start;
};

TSweep::TSweep(const TSweepOptions& options, std::ostream& out, std::ostream& err,
               bool showProgress)
    : Options(options), Out(out), Err(err), Plan(options), ShowProgress(showProgress) {}

void TSweep::Prepare() {
  Folder.emplace(OpenSweepFolder(Options, Plan, Records));
  for (std::int64_t run = 0; run < Plan.Runs(); ++run) {
    if (Plan.InShard(run) && Records.count(run) == 0) Todo.push_back(run);
  }
}

int TSweep::Run() {
  Start = std::chrono::steady_clock::now();
  Progress.emplace(Err, ShowProgress, static_cast<std::int32_t>(Todo.size()));
  std::vector<std::thread> workers;
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(Options.Jobs), Todo.size());
  for (std::size_t i = 0; i < count; ++i) workers.emplace_back([this] { Work(); });
  for (std::thread& worker : workers) worker.join();
  Progress->Finish();
  const bool interrupted = InterruptSignal() != 0;
  if (FileError.empty()) {
    try {
      FinishSweepFolder(Options, Plan, Records, static_cast<std::size_t>(Done) == Todo.size());
    } catch (const EFileError& e) {
      FileError = e.what();
    }
  }
  if (!FileError.empty()) Err << kProgram << ": " << FileError << '\n';
  Report(SecondsSince(Start), interrupted);
  if (!FileError.empty()) return 1;
  return interrupted ? InterruptedStatus(InterruptSignal()) : 0;
}

void TSweep::Work() {
  while (!Stopped && InterruptSignal() == 0) {
    const std::size_t next = Next++;
    if (next >= Todo.size()) return;
    try {
      RunOne(Todo[next]);
    } catch (const EFileError& e) {
      const std::lock_guard<std::mutex> guard(Lock);
      if (FileError.empty()) FileError = e.what();
      Stopped = true;
    }
  }
}

void TSweep::RunOne(std::int64_t run) {
  const std::optional<TRunRecord> record = RunPlanned(Plan, run, Options.Out, Options.PerStep);
  // A run a signal cut short leaves nothing: --resume runs it again.
  if (!record) return;
  WriteRecord(Options.Out, run, *record);
  Finished(run, *record, !ReadResult(record->Row).Ok());
}

void TSweep::Finished(std::int64_t run, const TRunRecord& record, bool stoppedWithError) {
  const std::lock_guard<std::mutex> guard(Lock);
  Records[run] = record;
  ++Done;
  if (stoppedWithError) ++StoppedWithError;
  Progress->Show(Done, ProgressNote());
}

std::string TSweep::ProgressNote() const {
  const double seconds = SecondsSince(Start);
  const auto left = static_cast<std::int64_t>(
      seconds / Done * static_cast<double>(static_cast<std::int64_t>(Todo.size()) - Done) + 0.5);
  std::ostringstream note;
  note << "runs, " << StoppedWithError << " failed, " << left / 60 << ":" << std::setw(2) << std::setfill('0')
       << left % 60 << " left";
  return note.str();
}

void TSweep::Report(double seconds, bool interrupted) const {
  Out << "runs: " << Done << '\n'
      << "stopped with an error: " << StoppedWithError << '\n'
      << std::fixed << std::setprecision(3) << "wall time: " << seconds << " s\n"
      << std::setprecision(2) << "runs per second: " << (seconds > 0 ? Done / seconds : 0.0)
      << '\n';
  if (interrupted) {
    Out << "interrupted with " << Todo.size() - static_cast<std::size_t>(Done)
        << " runs to go (--resume runs them)\n";
  }
  Out << "folder: " << Options.Out << '\n';
}

void DryRun(const TSweepOptions& options, std::ostream& out) {
  const TSweepPlan plan(options);
  out << "runs: " << plan.Runs() << '\n';
  if (options.ShardCount > 1) {
    std::int64_t inShard = 0;
    for (std::int64_t run = 0; run < plan.Runs(); ++run) inShard += plan.InShard(run) ? 1 : 0;
    out << "runs in shard " << options.ShardIndex << "/" << options.ShardCount << ": " << inShard
        << '\n';
  }
  for (const TSweepAxis& option : plan.Varied()) {
    out << option.Name << ": " << JoinedValues(option.Values) << '\n';
  }
  out << "seeds: " << options.FirstSeed << ".." << options.FirstSeed + (options.Seeds - 1) << '\n';
}

struct TMergeOptions {
  std::string Out;
  std::vector<std::string> Shards;
  bool Help = false;
};

std::vector<TOptionOf<TMergeOptions>> MergeOptions() {
  return {
      {"--out", "DIR", "", [](TMergeOptions& o, const std::string& v) { o.Out = v; }},
      {"--help", "", "", [](TMergeOptions& o, const std::string&) { o.Help = true; }},
  };
}

// The folders of the shards of one sweep, checked and written as one.
class TMerge {
 public:
  TMerge(const TMergeOptions& options, std::ostream& out, std::ostream& err)
      : Options(options), Out(out), Err(err) {}

  // The exit status.
  int Run();

 private:
  // The plan the shards share; raises EBadOption for a folder without one. Another
  // plan or version in a shard is a fault.
  bool ReadPlan();
  // Every run of the plan from exactly one shard; otherwise names the faults.
  bool GatherRuns();
  void CopyFile(const std::string& from, const std::string& to) const;

  const TMergeOptions& Options;
  std::ostream& Out;
  std::ostream& Err;
  std::vector<std::string> PlanLines;
  std::optional<TSweepPlan> Plan;
  bool PerStep = false;
  std::int32_t Thumb = 0;
  std::vector<TFolderLock> ShardLocks;  // held to the end, so that no sweep changes a shard
  TRunRecords Records;
  std::map<std::int64_t, std::size_t> ShardOf;  // by run
};

int TMerge::Run() {
  if (!ReadPlan() || !GatherRuns()) return 1;
  const TFolderLock folder = TakeFolder(Options.Out, false);
  PrepareFolder(Options.Out, PlanText(PlanLines), PerStep);
  for (const auto& [run, shard] : ShardOf) {
    const std::string& from = Options.Shards[shard];
    CopyFile(PicturePath(from, run), PicturePath(Options.Out, run));
    if (PerStep) CopyFile(StepCsvPath(from, run), StepCsvPath(Options.Out, run));
  }
  WriteSweepFiles(Options.Out, *Plan, Records, Thumb, true);
  RemoveRecords(Options.Out);
  Out << "merged: " << Records.size() << " runs from " << Options.Shards.size() << " folders\n"
      << "folder: " << Options.Out << '\n';
  return 0;
}

bool TMerge::ReadPlan() {
  std::optional<TSweepOptions> first;
  for (const std::string& shard : Options.Shards) {
    if (!fs::exists(fs::path(shard) / "plan.txt")) {
      throw EBadOption("merge: '" + shard + "' holds no sweep");
    }
    ShardLocks.emplace_back(shard, TFolderLock::TKind::Shared);
    const std::optional<std::vector<std::string>> lines = StoredPlanLines(shard);
    if (!lines) {
      Err << kProgram << ": '" << shard << "' was made by another version than " << VersionLine()
          << "\n";
      return false;
    }
    const std::vector<std::string> unsharded = UnshardedPlan(*lines);
    const TSweepOptions options = PlanOptionsOf(unsharded);
    if (!first) {
      PlanLines = unsharded;
      first = options;
    } else if (!SamePlan(options, *first)) {
      Err << kProgram << ": '" << shard << "' holds another plan than '" << Options.Shards.front()
          << "'\n";
      return false;
    }
  }
  Plan.emplace(*first);
  PerStep = first->PerStep;
  Thumb = first->Thumb;
  return true;
}

bool TMerge::GatherRuns() {
  bool whole = true;
  for (std::size_t shard = 0; shard < Options.Shards.size(); ++shard) {
    for (const auto& [run, record] : LoadRecords(Options.Shards[shard])) {
      const auto [at, added] = ShardOf.emplace(run, shard);
      if (!added) {
        Err << kProgram << ": run " << run << " is in both '" << Options.Shards[at->second]
            << "' and '" << Options.Shards[shard] << "'\n";
        whole = false;
      }
      for (const std::string& missing :
           MissingParts(Options.Shards[shard], run, record, PerStep, Plan->Every())) {
        Err << kProgram << ": " << missing << "\n";
        whole = false;
      }
      Records[run] = record;
    }
  }
  std::vector<std::int64_t> missing;
  for (std::int64_t run = 0; run < Plan->Runs(); ++run) {
    if (Records.count(run) == 0) missing.push_back(run);
  }
  if (!missing.empty()) {
    constexpr std::size_t kNamed = 20;
    Err << kProgram << ": " << missing.size() << " runs missing:";
    for (std::size_t i = 0; i < std::min(missing.size(), kNamed); ++i) Err << ' ' << missing[i];
    Err << (missing.size() > kNamed ? " ...\n" : "\n");
    whole = false;
  }
  if (Records.size() > static_cast<std::size_t>(Plan->Runs())) {
    Err << kProgram << ": the folders hold runs beyond the plan's " << Plan->Runs() << "\n";
    whole = false;
  }
  return whole;
}

void TMerge::CopyFile(const std::string& from, const std::string& to) const {
  WriteWholeFile(to, ReadText(from), TPlacement::Durable);
}

int Merge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TMergeOptions options;
  ApplyArguments(MergeOptions(), args, options, &options.Shards);
  if (options.Help) {
    out << SweepHelpText();
    return 0;
  }
  if (options.Out.empty()) throw EBadOption("merge: --out DIR is required");
  if (options.Shards.empty()) throw EBadOption("merge: no shard folders given");
  return TMerge(options, out, err).Run();
}

int Sweep(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
          bool showProgress) {
  const TSweepOptions options = ParseSweepOptions(args);
  if (options.Help) {
    out << SweepHelpText();
    return 0;
  }
  if (options.Version) {
    out << VersionLine() << '\n';
    return 0;
  }
  if (options.DryRun) {
    DryRun(options, out);
    return 0;
  }
  TSweep sweep(options, out, err, showProgress);
  sweep.Prepare();
  return sweep.Run();
}

}  // namespace

int SweepMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool showProgress) {
  try {
    if (!args.empty() && args.front() == "merge") {
      return Merge(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    }
    return Sweep(args, out, err, showProgress);
  } catch (const EFileError& e) {
    // A folder to resume whose records cannot be read.
    err << kProgram << ": " << e.what() << '\n';
    return 1;
  } catch (const EBadOption& e) {
    err << kProgram << ": " << e.what() << " (see --help)\n";
    return 2;
  } catch (const EFolderInUse& e) {
    err << kProgram << ": " << e.what() << '\n';
    return 2;
  }
}

}  // namespace trevolin
