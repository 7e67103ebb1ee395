// What a sweep keeps of its runs: each finished run's rows of runs.csv and
// timings.csv, in a record file of its own until the sweep is complete, and the
// tables made from them. The tables are made from the rows' texts alone, so a
// sweep, a resumed one and a merge of shards write the same bytes.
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

// The files of run in a sweep's folder.
std::string PicturePath(const std::string& dir, std::int64_t run);
std::string StepCsvPath(const std::string& dir, std::int64_t run);
std::string RecordsDir(const std::string& dir);
// Every file a completed run leaves in dir beside its record.
std::vector<std::string> RunFiles(const std::string& dir, std::int64_t run, bool perStep);

// The rows of a finished run and its samples.
TRunRecord MakeRecord(std::int64_t run, const std::vector<std::string>& parameters,
                      std::uint64_t seed, const TRunOutcome& outcome,
                      const std::vector<TMeasures>& samples, double seconds);
// Runs number run of plan on the calling thread as a sweep runs it, with its
// picture and, when perStep, its per-step CSV in the folder dir (no files when dir
// is empty): its record, or none when a signal, or stop where given, cut it
// short. Raises EFileError.
std::optional<TRunRecord> RunPlanned(const TSweepPlan& plan, std::int64_t run,
                                     const std::string& dir, bool perStep,
                                     const std::function<bool()>& stop = {});
// Keeps record until the tables are written; raises EFileError.
void WriteRecord(const std::string& dir, std::int64_t run, const TRunRecord& record);
// Every finished run the folder holds, in its tables or its records; raises EFileError.
TRunRecords LoadRecords(const std::string& dir);

// What the summary and the pictures show of a run, read back from its row.
struct TRunResult {
  std::string Status;  // "ok", or the message the run stopped with
  std::int32_t Steps = 0;  // completed
  std::optional<double> VisitedFraction;
  std::optional<double> ReuseShare;
  bool Ok() const { return Status == "ok"; }
};
TRunResult ReadResult(const std::string& row);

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
