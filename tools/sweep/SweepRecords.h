// What a sweep keeps of its runs: each finished run's rows of runs.csv,
// timings.csv and series.csv, in a record file of its own, and the tables made
// from them. The tables are made from the records' texts alone, so a sweep, a
// resumed one and a merge of shards write the same bytes, and a table changed
// by hand is made again rather than read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SweepPlan.h"
#include "WorldRun.h"

namespace trevolin {

struct TRunRecord {
  std::string Row;                  // of runs.csv, without its line end
  std::string Timing;               // of timings.csv
  std::vector<std::string> Series;  // of series.csv, in step order
};

// By run number.
using TRunRecords = std::map<std::int64_t, TRunRecord>;

// Which files each run leaves beside its record and its picture.
struct TRunOutputs {
  bool PerStep = false;  // its per-step CSV
  bool Visits = false;   // the picture of its visits
};

// The files of run in a sweep's folder.
std::string PicturePath(const std::string& dir, std::int64_t run);
std::string VisitsPicturePath(const std::string& dir, std::int64_t run);
std::string StepCsvPath(const std::string& dir, std::int64_t run);
std::string RecordsDir(const std::string& dir);
// Every file a completed run leaves in a sweep's folder, its record first, by
// its path in the folder.
std::vector<std::string> RunFiles(std::int64_t run, TRunOutputs outputs);

// The rows of a finished run and its samples.
TRunRecord MakeRecord(std::int64_t run, const std::vector<std::string>& parameters,
                      std::uint64_t seed, const TRunOutcome& outcome,
                      const std::vector<TMeasures>& samples, double seconds);
// Runs number run of plan on the calling thread as a sweep runs it, with its
// picture and the files outputs asks for in the folder dir (no files when dir
// is empty): its record, or none when a signal, or stop where given, cut it
// short. Raises EFileError.
std::optional<TRunRecord> RunPlanned(const TSweepPlan& plan, std::int64_t run,
                                     const std::string& dir, TRunOutputs outputs,
                                     const std::function<bool()>& stop = {});
// Keeps record until the tables are written; raises EFileError.
void WriteRecord(const std::string& dir, std::int64_t run, const TRunRecord& record);
// The record of a run, kept in dir by WriteRecord; none when the text is not
// the record of that run.
std::optional<TRunRecord> ReadRecord(const std::string& dir, std::int64_t run);
// The record of run from as the record of run to: every row names its run first.
TRunRecord Renumbered(const TRunRecord& record, std::int64_t from, std::int64_t to);
// The run whose record has the path name in a sweep's folder; none for a name
// WriteRecord gives no record.
std::optional<std::int64_t> RecordRun(const std::string& name);
// The runs of whose records dir holds a file: files of other names are not the sweep's.
std::vector<std::int64_t> RecordedRuns(const std::string& dir);

// What the summary and the pictures show of a run, read back from its row.
struct TRunResult {
  std::string Status;  // "ok", or the message the run stopped with
  std::int32_t Steps = 0;  // completed
  std::string Regime;      // empty where it cannot be told
  // By column name: the final visited_fraction, the run's reuse_share and the
  // measures of the run's settled half; none where the row has none.
  std::map<std::string, std::optional<double>> Measures;
  bool Ok() const { return Status == "ok"; }
  std::optional<double> Measure(const std::string& name) const;
};
TRunResult ReadResult(const std::string& row);
// The names of the measures TRunResult::Measures holds, in runs.csv's order.
const std::vector<std::string>& ResultMeasureNames();

// Whether record holds every series row its run gives when the plan samples every
// `every` steps (0: no series): one per every-th completed step, and one after the
// last completed step when it is not such a step.
bool HoldsItsSeries(const TRunRecord& record, std::int32_t every);

// The fields of a CSV row, and a field as CSV needs it (quoted where it must be).
std::vector<std::string> CsvFields(const std::string& row);
std::string CsvField(const std::string& text);
// The number a field holds; none for an empty field or one that is no number.
std::optional<double> NumberField(const std::string& text);

std::string RunsCsv(const TRunRecords& records);
std::string TimingsCsv(const TRunRecords& records);
// A row per run and sample, in run order: the run, then the row trevolin-batch
// --series writes for the sample.
std::string SeriesCsv(const TRunRecords& records);
// A row per combination, whether its runs are all there or not.
std::string SummaryCsv(const TSweepPlan& plan, const TRunRecords& records);

}  // namespace trevolin
