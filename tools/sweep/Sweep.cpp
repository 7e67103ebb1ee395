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
#include <set>
#include <sstream>
#include <thread>

#include "Baseline.h"
#include "FileError.h"
#include "FolderLock.h"
#include "Interrupt.h"
#include "Manifest.h"
#include "OutputFile.h"
#include "ProgressBar.h"
#include "PngWriter.h"
#include "SweepOptions.h"
#include "SweepPictures.h"
#include "SweepHeat.h"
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

// Between the plans of a grown sweep in plan.txt, each after the one it grew from.
constexpr const char* kGrownLine = "grown to:";

// The plans of dir's plan.txt, after its version line: the first as it was
// given, then every plan it grew into; none when another version of the
// program made it.
std::optional<std::vector<std::vector<std::string>>> StoredPlans(const std::string& dir) {
  const std::vector<std::string> text = TextLines(ReadText(fs::path(dir) / "plan.txt"));
  if (text.empty() || text.front() != VersionLine()) return std::nullopt;
  std::vector<std::vector<std::string>> plans(1);
  for (auto line = text.begin() + 1; line != text.end(); ++line) {
    if (*line == kGrownLine) {
      plans.emplace_back();
    } else {
      plans.back().push_back(*line);
    }
  }
  return plans;
}

// The lines of plan.txt after its version line.
std::vector<std::string> PlansLines(const std::vector<std::vector<std::string>>& plans) {
  std::vector<std::string> lines;
  for (const std::vector<std::string>& plan : plans) {
    if (&plan != &plans.front()) lines.push_back(kGrownLine);
    lines.insert(lines.end(), plan.begin(), plan.end());
  }
  return lines;
}

// The options of plan lines as plan.txt keeps them.
TSweepOptions PlanOptionsOf(std::vector<std::string> lines) {
  lines.insert(lines.end(), {"--out", "."});
  return ParseSweepOptions(lines);
}

// The options of each plan; raises EBadOption for one this program does not take.
std::vector<TSweepOptions> PlanHistory(const std::vector<std::vector<std::string>>& plans) {
  std::vector<TSweepOptions> history;
  for (const std::vector<std::string>& plan : plans) history.push_back(PlanOptionsOf(plan));
  return history;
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

// What the runs of a sweep of options leave beside their records and pictures.
TRunOutputs OutputsOf(const TSweepOptions& options) { return {options.PerStep, options.VisitsSheet}; }

// The folders the runs' files go into; raises EBadOption when one cannot be made.
void MakeRunFolders(const std::string& dir, TRunOutputs outputs) {
  std::error_code error;
  for (const char* folder :
       {"pictures", "records", outputs.PerStep ? "runs" : "", outputs.Visits ? "visits" : ""}) {
    fs::create_directories(fs::path(dir) / folder, error);
    if (error) throw EBadOption("--out: cannot make the folder '" + dir + "': " + error.message());
  }
}

// Makes the sweep in dir, which this process holds, ready to go on as options
// plan it, grown where options add values or seeds to the plan it holds: its
// plans, the first first. Raises EBadOption unless dir's plan is options' in
// other words or options grow it.
std::vector<TSweepOptions> PrepareResumedFolder(const std::string& dir, const TSweepOptions& options) {
  std::optional<std::vector<std::vector<std::string>>> plans = StoredPlans(dir);
  std::vector<TSweepOptions> history;
  try {
    if (plans) history = PlanHistory(*plans);
  } catch (const EBadOption&) {
    // A plan this program no longer takes is not this one.
  }
  if (history.empty()) throw EBadOption("--resume: '" + dir + "' holds another plan");
  if (!SamePlan(history.back(), options)) {
    if (const std::optional<TGrowthFault> fault = GrowthFault(history.back(), options)) {
      throw EBadOption("--resume: '" + dir + "' holds " + fault->Text("this plan"));
    }
    history.push_back(options);
    plans->push_back(options.Plan);
    try {
      WriteWholeFile((fs::path(dir) / "plan.txt").string(), PlanText(PlansLines(*plans)),
                     TPlacement::Durable);
    } catch (const EFileError& e) {
      throw EBadOption(std::string("--out: ") + e.what());
    }
  }
  RemoveLeftovers(dir);
  MakeRunFolders(dir, OutputsOf(options));
  return history;
}

// Makes the new sweep's folder, which this process holds, ready and writes its
// plan.txt; raises EBadOption when it cannot be written or holds another sweep.
void PrepareFolder(const std::string& dir, const std::string& planText, TRunOutputs outputs) {
  const fs::path plan = fs::path(dir) / "plan.txt";
  if (fs::exists(plan)) {
    throw EBadOption("--out: '" + dir + "' holds a sweep already; --resume it or choose another folder");
  }
  MakeRunFolders(dir, outputs);
  try {
    WriteWholeFile(plan.string(), planText, TPlacement::Durable);
  } catch (const EFileError& e) {
    throw EBadOption(std::string("--out: ") + e.what());
  }
}

// The runs a folder holds, checked against its manifest: the whole ones, and
// what is wrong with each of the others, in sentences.
struct TFolderRuns {
  TRunRecords Records;
  std::map<std::int64_t, std::vector<std::string>> Faults;
};

// What is wrong with run in dir: a file missing or not as manifest lists it, a
// record that is not the run's, or its series rows missing when the plan
// samples every `every` steps. Its record, when whole.
std::optional<TRunRecord> CheckRun(const std::string& dir, const TManifest& manifest,
                                   std::int64_t run, TRunOutputs outputs, std::int32_t every,
                                   std::vector<std::string>& faults) {
  const std::vector<std::string> files = RunFiles(run, outputs);
  for (const std::string& name : files) {
    if (const std::optional<std::string> fault = FileFault(dir, manifest, name)) faults.push_back(*fault);
  }
  if (!faults.empty()) return std::nullopt;
  const std::string record = (fs::path(dir) / files.front()).string();
  const std::optional<TRunRecord> read = ReadRecord(dir, run);
  if (!read) {
    faults.push_back("'" + record + "' is not the record of run " + std::to_string(run));
  } else if (!HoldsItsSeries(*read, every)) {
    faults.push_back("'" + record + "' lacks rows of the series");
  }
  return faults.empty() ? read : std::nullopt;
}

// Every run whose record dir holds or its manifest lists, checked. Raises
// EFileError for a manifest that cannot be read.
TFolderRuns CheckFolderRuns(const std::string& dir, TRunOutputs outputs, std::int32_t every) {
  const TManifest manifest = ReadManifest(dir);
  std::set<std::int64_t> runs;
  for (const std::int64_t run : RecordedRuns(dir)) runs.insert(run);
  for (const auto& [name, entry] : manifest) {
    if (const std::optional<std::int64_t> run = RecordRun(name)) runs.insert(*run);
  }
  TFolderRuns checked;
  for (const std::int64_t run : runs) {
    std::vector<std::string> faults;
    if (const std::optional<TRunRecord> record = CheckRun(dir, manifest, run, outputs, every, faults)) {
      checked.Records[run] = *record;
    } else {
      checked.Faults[run] = faults;
    }
  }
  return checked;
}

// Raises EBadOption when a thumbnail edge of thumb makes a sheet too large to write.
void CheckSheetSize(const TSweepPlan& plan, std::int32_t thumb) {
  try {
    TContactSheet(plan.Varied(), thumb, plan.FixedCaption());
  } catch (const std::length_error& e) {
    throw EBadOption("--thumb: " + std::to_string(thumb) + " makes the sheet too large: " + e.what());
  }
}

// The first seed's picture of every combination, of its field or its visits, and
// its status.
TSheetPlan SheetPlan(const std::string& dir, const TSweepPlan& plan, const TRunRecords& records,
                     bool visits) {
  TSheetPlan sheet{plan.Varied(), {}, plan.FixedCaption()};
  for (std::int64_t combination = 0; combination < plan.Combinations(); ++combination) {
    const std::int64_t run = plan.Run(combination, 0);
    const auto found = records.find(run);
    sheet.Entries.push_back(
        {visits ? VisitsPicturePath(dir, run) : PicturePath(dir, run), found == records.end() ? "not run" : ReadResult(found->second.Row).Status});
  }
  return sheet;
}

void WriteHeatMap(const std::string& path, const std::string& heat, const TSweepPlan& plan,
                  const TRunRecords& records) {
  const THeatPicture picture = HeatOf(heat, plan, records);
  const std::vector<TSweepAxis> axes = plan.Varied();
  WritePng(path, MakeHeatMap(axes[0], axes[1], picture.Measure, picture.Note), TPlacement::Durable);
}

// The tables of the runs there are and, once the folder has every run of the
// plan, the files made from the whole plan, then the manifest of every file of
// the sweep; raises EFileError. The whole-plan files wait, so that a stopped
// sweep takes time for the runs it did and none for the plan, and a shard,
// which holds a share of the runs, leaves them to merge.
void WriteSweepFiles(const std::string& dir, const TSweepPlan& plan, const TRunRecords& records,
                     const TSweepOptions& options) {
  const TRunOutputs outputs = OutputsOf(options);
  const fs::path folder(dir);
  std::vector<std::string> written = {"plan.txt"};
  const auto write = [&](const std::string& name, const std::string& text) {
    WriteWholeFile((folder / name).string(), text, TPlacement::Durable);
    written.push_back(name);
  };
  for (const auto& [run, record] : records) {
    const std::vector<std::string> files = RunFiles(run, outputs);
    written.insert(written.end(), files.begin(), files.end());
  }
  write("runs.csv", RunsCsv(records));
  write("timings.csv", TimingsCsv(records));
  if (plan.Every() > 0) write("series.csv", SeriesCsv(records));
  if (static_cast<std::int64_t>(records.size()) == plan.Runs()) {
    write("summary.csv", SummaryCsv(plan, records));
    if (const std::optional<std::string> baseline = BaselineCsv(plan, records)) {
      write("baseline.csv", *baseline);
    }
    if (plan.Every() > 0) {
      const std::vector<std::string> series = WriteSeriesSummaries(dir, plan, records);
      written.insert(written.end(), series.begin(), series.end());
    }
    WritePng((folder / "sheet.png").string(), MakeContactSheet(SheetPlan(dir, plan, records, outputs.Visits), options.Thumb),
             TPlacement::Durable);
    written.push_back("sheet.png");
    if (plan.Varied().size() >= 2) {
      WriteHeatMap((folder / "heatmap.png").string(), options.Heat, plan, records);
      written.push_back("heatmap.png");
    }
  }
  WriteManifest(dir, written);
}

// Names what is wrong with a run's files and removes its record, so that the
// run runs again.
void ForgetRun(const TSweepOptions& options, std::int64_t run,
               const std::vector<std::string>& faults, std::ostream& err) {
  for (const std::string& fault : faults) {
    err << kProgram << ": " << fault << ": run " << run << " runs again\n";
  }
  const fs::path record = fs::path(options.Out) / RunFiles(run, {}).front();
  std::error_code error;
  fs::remove(record, error);
  if (error) throw EFileError("cannot remove '" + record.string() + "': " + error.message());
}

}  // namespace

TFolderLock OpenSweepFolder(const TSweepOptions& options, std::optional<TSweepPlan>& plan,
                            TRunRecords& records, std::ostream& err) {
  CheckSheetSize(TSweepPlan(options), options.Thumb);
  TFolderLock folder = TakeFolder(options.Out, options.Resume);
  if (options.Resume) {
    plan.emplace(PrepareResumedFolder(options.Out, options));
    TFolderRuns checked = CheckFolderRuns(options.Out, OutputsOf(options), plan->Every());
    records = std::move(checked.Records);
    for (const auto& [run, faults] : checked.Faults) ForgetRun(options, run, faults, err);
  } else {
    PrepareFolder(options.Out, PlanText(options.Plan), OutputsOf(options));
    plan.emplace(options);
  }
  return folder;
}

void FinishSweepFolder(const TSweepOptions& options, const TSweepPlan& plan,
                       const TRunRecords& records) {
  WriteSweepFiles(options.Out, plan, records, options);
}

namespace {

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
  std::optional<TSweepPlan> Plan;  // from Prepare on, grown where the folder's is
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
    : Options(options), Out(out), Err(err), ShowProgress(showProgress) {}

void TSweep::Prepare() {
  Folder.emplace(OpenSweepFolder(Options, Plan, Records, Err));
  for (std::int64_t run = 0; run < Plan->Runs(); ++run) {
    if (Plan->InShard(run) && Records.count(run) == 0) Todo.push_back(run);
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
      FinishSweepFolder(Options, *Plan, Records);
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
  const std::optional<TRunRecord> record = RunPlanned(*Plan, run, Options.Out, OutputsOf(Options));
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

// The folders of one sweep, checked and written as one: the shards of its plan,
// and folders of runs added to it, the same sweep with more seeds or values,
// by which its plan grows as a --resume of the larger plan would grow it.
class TMerge {
 public:
  TMerge(const TMergeOptions& options, std::ostream& out, std::ostream& err)
      : Options(options), Out(out), Err(err) {}

  // The exit status.
  int Run();

 private:
  // The plan of the first folder grown by those of the others; raises
  // EBadOption for a folder without one. Another version, or a plan that does
  // not grow the first's by values and seeds alone, is a fault.
  bool ReadPlan();
  // Each folder's plans without its shard, and firstPlans the first folder's
  // lines; another version is a fault.
  bool ReadHistories(std::vector<std::vector<std::string>>& firstPlans);
  // Whether every folder's runs keep their files in the plan united; names the
  // option of the first that does not.
  bool AllGrowInto(const TSweepOptions& united) const;
  // Every run of the plan from exactly one folder; otherwise names the faults.
  bool GatherRuns();
  // Names each folder whose plan grows the first's, for a merge that fails.
  void NameGrowth() const;
  // The merged plan's number of run of a folder of plan own; none beyond own.
  std::optional<std::int64_t> MergedRun(const TSweepPlan& own, std::int64_t run) const;
  void CopyRun(std::int64_t run, std::size_t folder, std::int64_t ownRun) const;

  const TMergeOptions& Options;
  std::ostream& Out;
  std::ostream& Err;
  std::vector<std::vector<TSweepOptions>> Histories;  // by folder, without shards
  std::vector<std::string> PlanLines;
  std::optional<TSweepPlan> Plan;
  std::optional<TSweepOptions> PlanOptions;  // the last of the merged plan's
  std::int64_t AddedRuns = 0;                // to the first folder's plan
  std::vector<TFolderLock> ShardLocks;  // held to the end, so that no sweep changes a folder
  TRunRecords Records;
  std::map<std::int64_t, std::pair<std::size_t, std::int64_t>> SourceOf;  // by run: the folder and its number there
};

int TMerge::Run() {
  if (!ReadPlan() || !GatherRuns()) return 1;
  const TFolderLock folder = TakeFolder(Options.Out, false);
  PrepareFolder(Options.Out, PlanText(PlanLines), OutputsOf(*PlanOptions));
  for (const auto& [run, source] : SourceOf) CopyRun(run, source.first, source.second);
  WriteSweepFiles(Options.Out, *Plan, Records, *PlanOptions);
  Out << "merged: " << Records.size() << " runs from " << Options.Shards.size() << " folders\n";
  if (AddedRuns > 0) Out << "grown: by " << AddedRuns << " runs\n";
  Out << "folder: " << Options.Out << '\n';
  return 0;
}

bool TMerge::ReadPlan() {
  std::vector<std::vector<std::string>> firstPlans;
  if (!ReadHistories(firstPlans)) return false;
  const std::vector<TSweepOptions>& first = Histories.front();
  TSweepOptions united = first.back();
  for (const std::vector<TSweepOptions>& history : Histories) united = UnitedPlan(united, history.back());
  if (!AllGrowInto(united)) return false;
  std::vector<TSweepOptions> history = first;
  if (!SamePlan(united, first.back())) {
    history.push_back(united);
    firstPlans.push_back(united.Plan);
  }
  PlanLines = PlansLines(firstPlans);
  Plan.emplace(history);
  PlanOptions = united;
  AddedRuns = Plan->Runs() - TSweepPlan(first).Runs();
  return true;
}

bool TMerge::ReadHistories(std::vector<std::vector<std::string>>& firstPlans) {
  for (const std::string& shard : Options.Shards) {
    if (!fs::exists(fs::path(shard) / "plan.txt")) {
      throw EBadOption("merge: '" + shard + "' holds no sweep");
    }
    ShardLocks.emplace_back(shard, TFolderLock::TKind::Shared);
    const std::optional<std::vector<std::vector<std::string>>> plans = StoredPlans(shard);
    if (!plans) {
      Err << kProgram << ": '" << shard << "' was made by another version than " << VersionLine()
          << "\n";
      return false;
    }
    std::vector<std::vector<std::string>> unsharded;
    for (const std::vector<std::string>& plan : *plans) unsharded.push_back(UnshardedPlan(plan));
    Histories.push_back(PlanHistory(unsharded));
    if (firstPlans.empty()) firstPlans = unsharded;
  }
  return true;
}

bool TMerge::AllGrowInto(const TSweepOptions& united) const {
  for (std::size_t shard = 1; shard < Histories.size(); ++shard) {
    if (const std::optional<TGrowthFault> fault = GrowthFault(Histories[shard].back(), united)) {
      Err << kProgram << ": '" << Options.Shards[shard] << "' holds "
          << fault->Text("'" + Options.Shards.front() + "'") << "\n";
      return false;
    }
  }
  return true;
}

std::optional<std::int64_t> TMerge::MergedRun(const TSweepPlan& own, std::int64_t run) const {
  if (run >= own.Runs()) return std::nullopt;
  return Plan->RunOf(own.Parameters(own.Combination(run)), own.Seed(run));
}

bool TMerge::GatherRuns() {
  bool whole = true;
  std::set<std::int64_t> faulty;  // named already
  for (std::size_t shard = 0; shard < Options.Shards.size(); ++shard) {
    const TSweepPlan own(Histories[shard]);
    const TFolderRuns checked = CheckFolderRuns(Options.Shards[shard], OutputsOf(*PlanOptions), Plan->Every());
    for (const auto& [run, faults] : checked.Faults) {
      for (const std::string& fault : faults) Err << kProgram << ": " << fault << "\n";
      if (const std::optional<std::int64_t> merged = MergedRun(own, run)) faulty.insert(*merged);
      whole = false;
    }
    for (const auto& [ownRun, record] : checked.Records) {
      const std::optional<std::int64_t> run = MergedRun(own, ownRun);
      if (!run) {
        Err << kProgram << ": '" << Options.Shards[shard] << "' holds run " << ownRun
            << ", beyond its plan's " << own.Runs() << " runs\n";
        whole = false;
        continue;
      }
      const auto [at, added] = SourceOf.emplace(*run, std::make_pair(shard, ownRun));
      if (!added) {
        Err << kProgram << ": run " << *run << " is in both '" << Options.Shards[at->second.first]
            << "' and '" << Options.Shards[shard] << "'\n";
        whole = false;
      }
      Records[*run] = Renumbered(record, ownRun, *run);
    }
  }
  std::vector<std::int64_t> missing;
  for (std::int64_t run = 0; run < Plan->Runs(); ++run) {
    if (Records.count(run) == 0 && faulty.count(run) == 0) missing.push_back(run);
  }
  if (!missing.empty()) {
    constexpr std::size_t kNamed = 20;
    Err << kProgram << ": " << missing.size() << " runs missing:";
    for (std::size_t i = 0; i < std::min(missing.size(), kNamed); ++i) Err << ' ' << missing[i];
    Err << (missing.size() > kNamed ? " ...\n" : "\n");
    whole = false;
  }
  if (!whole) NameGrowth();
  return whole;
}

void TMerge::NameGrowth() const {
  for (std::size_t shard = 1; shard < Histories.size(); ++shard) {
    if (SamePlan(Histories[shard].back(), Histories.front().back())) continue;
    Err << kProgram << ": '" << Options.Shards[shard] << "' holds another plan than '"
        << Options.Shards.front() << "', which the two grow to " << Plan->Runs() << " runs\n";
  }
}

// Writes run's record under its number in the merged plan, and copies its other
// files from the folder that holds it as ownRun.
void TMerge::CopyRun(std::int64_t run, std::size_t folder, std::int64_t ownRun) const {
  const TRunOutputs outputs = OutputsOf(*PlanOptions);
  const std::vector<std::string> from = RunFiles(ownRun, outputs);
  const std::vector<std::string> to = RunFiles(run, outputs);
  WriteRecord(Options.Out, run, Records.at(run));
  for (std::size_t file = 1; file < from.size(); ++file) {
    WriteWholeFile((fs::path(Options.Out) / to[file]).string(),
                   ReadText((fs::path(Options.Shards[folder]) / from[file]).string()), TPlacement::Durable);
  }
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
