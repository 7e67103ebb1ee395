// A sweep's folder belongs to one sweep at a time and holds whole runs: a second
// sweep, resume or merge is turned away while one runs (real processes), a
// stop comes at once however large the plan, a run with a file missing is run
// again by --resume and named by merge, and plans match by their runs, not by
// the words they were given in.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <fstream>
#include <functional>
#include <map>
#include <algorithm>
#include <vector>

#include "BatchTestSupport.h"

namespace trevolin {
namespace {

using test::SweepFiles;
using test::Lines;
using test::ReadFile;
using test::RunSweep;
using test::With;
using test::TRunResult;

// Far beyond what a test waits for: only a fault comes near it.
constexpr std::chrono::seconds kDeadline{60};

std::size_t CountRecords(const std::filesystem::path& dir) {
  std::size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "records", error)) {
    if (entry.path().extension() == ".txt") ++count;
  }
  return count;
}

// 982,830 runs: hours of work, so a sweep of it is still running whenever a test looks.
const std::vector<std::string> kLargePlan = {
    "--size", "10x10", "--steps", "5", "--threshold", "0:180:1", "--wiggle", "0:180:1",
    "--mode", "hill,roulette,random", "--dscale", "0.1:1:0.1"};

class SweepFolderProgramTest : public test::TScratchTest {
 protected:
  // Starts a sweep of the large plan into dir and waits until it has completed a
  // run, so that it holds its folder; its process id.
  pid_t StartLargeSweep(const std::string& dir) {
    const pid_t pid = test::StartProgram(TREVOLIN_SWEEP_PROGRAM,
                                         With(kLargePlan, {"--jobs", "1", "--out", In(dir)}),
                                         In(dir + "-out.txt"));
    EXPECT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (CountRecords(In(dir)) == 0 && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) != 0) {
        ADD_FAILURE() << "the sweep ended by itself";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(CountRecords(In(dir)), 0u) << "no run completed in time";
    return pid;
  }

  // The wait status of pid once it ends; -1, with the process killed, when it
  // has not ended by the deadline.
  static int WaitFor(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
  }

  // Runs the sweep program to its end (killed at the deadline); its exit status,
  // its standard error in err.
  int RunProgram(const std::vector<std::string>& args, std::string& err) {
    std::string command = "timeout -s KILL " + std::to_string(kDeadline.count()) + " '" +
                          TREVOLIN_SWEEP_PROGRAM + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " >'" + In("second-out.txt") + "' 2>'" + In("second-err.txt") + "'";
    const int status = std::system(command.c_str());
    err = ReadFile(In("second-err.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(SweepFolderProgramTest, WhileASweepRunsNoOtherSweepResumeOrMergeTakesItsFolder) {
  const pid_t pid = StartLargeSweep("busy");
  ASSERT_GT(pid, 0);
  const std::vector<std::vector<std::string>> others = {
      With(kLargePlan, {"--out", In("busy")}),
      With(kLargePlan, {"--out", In("busy"), "--resume"}),
      {"merge", "--out", In("merged"), In("busy")},
  };
  for (const std::vector<std::string>& args : others) {
    SCOPED_TRACE(args[args.size() - 2] + " " + args.back());
    std::string err;
    EXPECT_EQ(RunProgram(args, err), 2);
    EXPECT_EQ(err, "trevolin-sweep: '" + In("busy") + "' is in use by another sweep\n");
  }
  EXPECT_FALSE(std::filesystem::exists(In("merged")));
  // The sweep went on undisturbed and stops as it would have.
  kill(pid, SIGTERM);
  const int status = WaitFor(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_EQ(Lines(ReadFile(In("busy/runs.csv"))).size(), 1 + CountRecords(In("busy")));
}

class SweepPromptStopTest : public SweepFolderProgramTest,
                            public ::testing::WithParamInterface<int> {};

TEST_P(SweepPromptStopTest, StopsAtOnceWhateverThePlanAndKeepsEveryCompletedRun) {
  const pid_t pid = StartLargeSweep("large");
  ASSERT_GT(pid, 0);
  kill(pid, GetParam());
  const int status = WaitFor(pid);
  ASSERT_TRUE(WIFEXITED(status)) << "not stopped by the deadline: " << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
  EXPECT_EQ(Lines(ReadFile(In("large/runs.csv"))).size(), 1 + CountRecords(In("large")));
  // The files of the whole plan wait until every run is there.
  for (const char* name : {"summary.csv", "sheet.png", "heatmap.png"}) {
    EXPECT_FALSE(std::filesystem::exists(In("large") + "/" + name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SweepPromptStopTest, ::testing::Values(SIGINT, SIGTERM));

// A small plan: two thresholds, two wiggles, two seeds, with per-step CSVs.
const std::vector<std::string> kPlan = {"--size", "60x60", "--agents", "5", "--steps", "30",
                                        "--threshold", "90,157", "--wiggle", "0:20:20",
                                        "--seeds", "2", "--per-step"};

class SweepFolderTest : public test::TScratchTest {};

TEST_F(SweepFolderTest, AResumeRunsAgainEveryRunWithAFileMissing) {
  ASSERT_EQ(RunSweep(With(kPlan, {"--out", In("sweep")})).Status, 0);
  const auto whole = SweepFiles(In("sweep"));
  std::filesystem::remove(In("sweep/pictures/run-000003.png"));
  std::filesystem::remove(In("sweep/runs/run-000005.csv"));
  const TRunResult resumed = RunSweep(With(kPlan, {"--out", In("sweep"), "--resume"}));
  ASSERT_EQ(resumed.Status, 0) << resumed.Err;
  EXPECT_EQ(resumed.Out.rfind("runs: 2\n", 0), 0u) << resumed.Out;
  EXPECT_TRUE(SweepFiles(In("sweep")) == whole);
}

// Files the sweep did not write are the user's: a resume leaves them as they
// were, and out of the manifest.
TEST_F(SweepFolderTest, AResumeLeavesTheUsersOwnFilesAlone) {
  ASSERT_EQ(RunSweep(With(kPlan, {"--out", In("sweep")})).Status, 0);
  const auto whole = SweepFiles(In("sweep"));
  const std::map<std::string, std::string> own = {{"notes.txt", "seed 2 looks odd\n"},
                                                  {"pictures/run-000003-marked.png", "not a picture"},
                                                  {"records/readme.txt", "3,kept\n"}};
  for (const auto& [name, text] : own) std::ofstream(In("sweep/" + name), std::ios::binary) << text;
  std::filesystem::remove(In("sweep/pictures/run-000003.png"));
  const TRunResult resumed = RunSweep(With(kPlan, {"--out", In("sweep"), "--resume"}));
  ASSERT_EQ(resumed.Status, 0) << resumed.Err;
  EXPECT_EQ(resumed.Out.rfind("runs: 1\n", 0), 0u) << resumed.Out;
  auto after = SweepFiles(In("sweep"));
  const std::string manifest = ReadFile(In("sweep/manifest.csv"));
  for (const auto& [name, text] : own) {
    EXPECT_EQ(after[name], text) << name;
    EXPECT_EQ(manifest.find(name), std::string::npos) << name;
    after.erase(name);
  }
  EXPECT_TRUE(after == whole);
}

// Takes the rows of run out of the CSV file at path.
void RemoveRowsOf(const std::string& path, std::int64_t run) {
  const std::string prefix = std::to_string(run) + ",";
  std::string kept;
  for (const std::string& line : Lines(ReadFile(path))) {
    if (line.rfind(prefix, 0) != 0) kept += line + "\n";
  }
  std::ofstream(path, std::ios::binary) << kept;
}

// The file at path with every line end a CR LF, as an editor may save it.
void WithCrlf(const std::string& path) {
  std::string text;
  for (const std::string& line : Lines(ReadFile(path))) text += line + "\r\n";
  std::ofstream(path, std::ios::binary) << text;
}

// The file at path with from replaced by to once; the test fails when from is not there.
void Replace(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = ReadFile(path);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << path;
  std::ofstream(path, std::ios::binary) << text.replace(at, from.size(), to);
}

// The file at path with one byte of its middle changed in place: its size is
// as it was, only its content tells.
void FlipAByte(const std::string& path) {
  std::string bytes = ReadFile(path);
  ASSERT_FALSE(bytes.empty()) << path;
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(bytes.size() / 2));
  file.put(bytes[bytes.size() / 2]);
  ASSERT_TRUE(file.flush()) << path;
}

// A hand or a tool that changed a finished folder, and what --resume and merge
// make of it: a run again, or a refusal naming the file. Run 5 is in shard 1/2.
struct TDamageCase {
  const char* Name;
  std::function<void(const std::string& dir)> Damage;
  int RunsAgain;      // by --resume; -1 when it refuses
  const char* Fault;  // merge's message, and --resume's when it refuses; % is the folder; none when all is well
};

void PrintTo(const TDamageCase& c, std::ostream* out) { *out << c.Name; }

const char* const kPictureFault =
    "trevolin-sweep: '%/pictures/run-000005.png' is not the file '%/manifest.csv' lists\n";
const char* const kBrokenManifest =
    "trevolin-sweep: '%/manifest.csv' line 2 is not a file's path, size and SHA-256 of its own\n";

class SweepDamageTest : public test::TScratchTest, public ::testing::WithParamInterface<TDamageCase> {
 protected:
  const std::vector<std::string> Plan = With(kPlan, {"--every", "7"});
  std::string Fault(const std::string& dir) const {
    std::string text = GetParam().Fault;
    for (std::size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, dir);
    return text;
  }
};

TEST_P(SweepDamageTest, AResumeMakesTheFilesOfAnUninterruptedSweepOrNamesTheFile) {
  ASSERT_EQ(RunSweep(With(Plan, {"--out", In("sweep")})).Status, 0);
  const auto whole = SweepFiles(In("sweep"));
  GetParam().Damage(In("sweep"));
  const TRunResult resumed = RunSweep(With(Plan, {"--out", In("sweep"), "--resume"}));
  if (GetParam().RunsAgain < 0) {
    EXPECT_EQ(resumed.Status, 1);
    EXPECT_EQ(resumed.Err, Fault(In("sweep")));
    return;
  }
  ASSERT_EQ(resumed.Status, 0) << resumed.Err;
  EXPECT_EQ(resumed.Out.rfind("runs: " + std::to_string(GetParam().RunsAgain) + "\n", 0), 0u) << resumed.Out;
  EXPECT_TRUE(SweepFiles(In("sweep")) == whole);
}

TEST_P(SweepDamageTest, AMergeMakesTheFilesOfTheWholeSweepOrNamesTheFile) {
  ASSERT_EQ(RunSweep(With(Plan, {"--out", In("whole")})).Status, 0);
  for (const char* shard : {"0", "1"}) {
    ASSERT_EQ(RunSweep(With(Plan, {"--shard", std::string(shard) + "/2", "--out", In(std::string("s") + shard)}))
                  .Status,
              0);
  }
  GetParam().Damage(In("s1"));
  const TRunResult merged = RunSweep({"merge", "--out", In("merged"), In("s0"), In("s1")});
  if (*GetParam().Fault != '\0') {
    EXPECT_EQ(merged.Status, 1);
    EXPECT_EQ(merged.Err, Fault(In("s1")));
    EXPECT_FALSE(std::filesystem::exists(In("merged")));
    return;
  }
  ASSERT_EQ(merged.Status, 0) << merged.Err;
  EXPECT_TRUE(SweepFiles(In("merged")) == SweepFiles(In("whole")));
}

// Gives dir's plan.txt the version line of another version of the program.
void AsIfMadeByAnotherVersion(const std::string& dir) {
  const std::string path = dir + "/plan.txt";
  std::vector<std::string> lines = Lines(ReadFile(path));
  ASSERT_EQ(lines.front(), "trevolin-sweep " TREVOLIN_VERSION);
  lines.front() = "trevolin-sweep 0.0.1";
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  std::ofstream(path, std::ios::binary) << text;
}

// The same plan under another version may give other runs: neither resumed nor
// merged, and left as it was.
TEST_F(SweepFolderTest, AFolderOfAnotherVersionIsNeitherResumedNorMerged) {
  for (const char* shard : {"0", "1"}) {
    ASSERT_EQ(RunSweep(With(kPlan, {"--shard", std::string(shard) + "/2", "--out", In(std::string("s") + shard)}))
                  .Status,
              0);
  }
  std::filesystem::remove(In("s1/pictures/run-000003.png"));
  ASSERT_NO_FATAL_FAILURE(AsIfMadeByAnotherVersion(In("s1")));
  const auto files = test::FolderFiles(In("s1"));
  const TRunResult resumed = RunSweep(With(kPlan, {"--shard", "1/2", "--out", In("s1"), "--resume"}));
  EXPECT_EQ(resumed.Status, 2);
  EXPECT_EQ(resumed.Err, "trevolin-sweep: --resume: '" + In("s1") + "' holds another plan (see --help)\n");
  EXPECT_TRUE(test::FolderFiles(In("s1")) == files);
  const TRunResult merged = RunSweep({"merge", "--out", In("merged"), In("s0"), In("s1")});
  EXPECT_EQ(merged.Status, 1);
  EXPECT_EQ(merged.Out, "");
  EXPECT_EQ(merged.Err, "trevolin-sweep: '" + In("s1") + "' was made by another version than trevolin-sweep " TREVOLIN_VERSION "\n");
  EXPECT_FALSE(std::filesystem::exists(In("merged")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SweepDamageTest,
    ::testing::ValuesIn(std::vector<TDamageCase>{
        {"ARowOfRunsCsvDeleted", [](const std::string& dir) { RemoveRowsOf(dir + "/runs.csv", 5); }, 0, ""},
        {"RunsCsvDeleted", [](const std::string& dir) { std::filesystem::remove(dir + "/runs.csv"); }, 0, ""},
        {"RunsCsvWithCrlf", [](const std::string& dir) { WithCrlf(dir + "/runs.csv"); }, 0, ""},
        {"RowsOfSeriesCsvDeleted", [](const std::string& dir) { RemoveRowsOf(dir + "/series.csv", 5); }, 0, ""},
        {"ASummaryWrittenOver",
         [](const std::string& dir) { std::ofstream(dir + "/summary.csv", std::ios::app) << "1,2,3\n"; }, 0, ""},
        {"APictureTruncated",
         [](const std::string& dir) { std::filesystem::resize_file(dir + "/pictures/run-000005.png", 100); }, 1,
         kPictureFault},
        {"APictureChangedInPlace", [](const std::string& dir) { FlipAByte(dir + "/pictures/run-000005.png"); },
         1, kPictureFault},
        {"ARecordChangedInPlace", [](const std::string& dir) { FlipAByte(dir + "/records/run-000005.txt"); },
         1, "trevolin-sweep: '%/records/run-000005.txt' is not the file '%/manifest.csv' lists\n"},
        {"APerStepCsvDeleted", [](const std::string& dir) { std::filesystem::remove(dir + "/runs/run-000005.csv"); },
         1, "trevolin-sweep: '%/runs/run-000005.csv' is missing\n"},
        {"ARecordDeleted",
         [](const std::string& dir) { std::filesystem::remove(dir + "/records/run-000005.txt"); }, 1,
         "trevolin-sweep: '%/records/run-000005.txt' is missing\n"},
        {"ARecordWithCrlf", [](const std::string& dir) { WithCrlf(dir + "/records/run-000005.txt"); }, 1,
         "trevolin-sweep: '%/records/run-000005.txt' is not the file '%/manifest.csv' lists\n"},
        {"AManifestEntryChanged",
         [](const std::string& dir) { Replace(dir + "/manifest.csv", "pictures/run-000005.png,", "pictures/run-000005.png,1"); },
         1, kPictureFault},
        {"AManifestLineBroken", [](const std::string& dir) { Replace(dir + "/manifest.csv", "sha256\n", "sha256\nbroken\n"); },
         -1, kBrokenManifest},
        {"AManifestWithCrlf", [](const std::string& dir) { WithCrlf(dir + "/manifest.csv"); }, -1,
         "trevolin-sweep: '%/manifest.csv' line 1 is not 'file,bytes,sha256'\n"},
    }),
    [](const ::testing::TestParamInfo<TDamageCase>& info) { return std::string(info.param.Name); });

struct TMergeFaultCase {
  const char* Name;
  std::vector<std::string> Shards;   // @ is the scratch folder
  std::vector<std::string> Removed;  // files taken from the shards first
  const char* Err;
};

void PrintTo(const TMergeFaultCase& c, std::ostream* out) { *out << c.Name; }

class SweepMergeFaultTest : public test::TScratchTest,
                            public ::testing::WithParamInterface<TMergeFaultCase> {};

// The runs 0..7 in three shards: 0, 3, 6 in s0; 1, 4, 7 in s1; 2, 5 in s2.
TEST_P(SweepMergeFaultTest, NamesTheFaultExitsWith1AndWritesNothing) {
  for (const char* shard : {"0", "1", "2"}) {
    ASSERT_EQ(RunSweep(With(kPlan, {"--shard", std::string(shard) + "/3", "--out", In(std::string("s") + shard)}))
                  .Status,
              0);
  }
  for (const std::string& file : Resolved(GetParam().Removed)) ASSERT_TRUE(std::filesystem::remove(file)) << file;
  const TRunResult merged = RunSweep(With({"merge", "--out", In("merged")}, Resolved(GetParam().Shards)));
  EXPECT_EQ(merged.Status, 1);
  EXPECT_EQ(merged.Out, "");
  EXPECT_EQ(merged.Err, Resolved(GetParam().Err));
  EXPECT_FALSE(std::filesystem::exists(In("merged")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SweepMergeFaultTest,
    ::testing::ValuesIn(std::vector<TMergeFaultCase>{
        {"AShardLeftOut", {"@s0", "@s1"}, {}, "trevolin-sweep: 2 runs missing: 2 5\n"},
        {"AShardTwice",
         {"@s0", "@s1", "@s2", "@s0"},
         {},
         "trevolin-sweep: run 0 is in both '@s0' and '@s0'\n"
         "trevolin-sweep: run 3 is in both '@s0' and '@s0'\n"
         "trevolin-sweep: run 6 is in both '@s0' and '@s0'\n"},
        {"APictureMissing",
         {"@s0", "@s1", "@s2"},
         {"@s1/pictures/run-000004.png"},
         "trevolin-sweep: '@s1/pictures/run-000004.png' is missing\n"},
        {"APerStepCsvMissing",
         {"@s0", "@s1", "@s2"},
         {"@s2/runs/run-000005.csv", "@s0/runs/run-000000.csv"},
         "trevolin-sweep: '@s0/runs/run-000000.csv' is missing\n"
         "trevolin-sweep: '@s2/runs/run-000005.csv' is missing\n"},
    }),
    [](const ::testing::TestParamInfo<TMergeFaultCase>& info) { return std::string(info.param.Name); });

TEST_F(SweepFolderTest, ShardsAndResumesMatchByTheirRunsNotByTheWordsOfThePlan) {
  ASSERT_EQ(RunSweep(With(kPlan, {"--out", In("whole")})).Status, 0);
  ASSERT_EQ(RunSweep(With(kPlan, {"--shard", "0/2", "--out", In("s0")})).Status, 0);
  // The same runs in other words: a list for the range, the defaults given.
  const std::vector<std::string> otherWords = {
      "--steps=30", "--wiggle", "0,20", "--threshold", "90:157:67", "--agents", "5", "--size", "60x60",
      "--seeds", "2", "--seed", "1", "--mode", "hill", "--dscale", "1e-1", "--per-step"};
  ASSERT_EQ(RunSweep(With(otherWords, {"--shard", "1/2", "--out", In("s1")})).Status, 0);
  const TRunResult resumed = RunSweep(With(otherWords, {"--out", In("whole"), "--resume"}));
  EXPECT_EQ(resumed.Status, 0) << resumed.Err;
  const TRunResult merged = RunSweep({"merge", "--out", In("merged"), In("s0"), In("s1")});
  ASSERT_EQ(merged.Status, 0) << merged.Err;
  EXPECT_TRUE(SweepFiles(In("merged")) == SweepFiles(In("whole")));
}

// The first field of line, a run's number, as the whole plan numbers that run.
std::string WithRunOf(const std::string& line, const std::map<std::string, std::string>& numbers) {
  const std::size_t comma = line.find(',');
  return numbers.at(line.substr(0, comma)) + line.substr(comma);
}

// Each line of a table after its header with its run renumbered, in run order.
std::string RenumberedTable(const std::string& text, const std::map<std::string, std::string>& numbers) {
  const std::vector<std::string> lines = Lines(text);
  std::vector<std::pair<std::int64_t, std::string>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string row = WithRunOf(lines[i], numbers);
    rows.emplace_back(std::stoll(row.substr(0, row.find(','))), row);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string renumbered = lines.at(0) + "\n";
  for (const auto& [run, row] : rows) renumbered += row + "\n";
  return renumbered;
}

// The files of the folder grown as they would be under the numbers of the folder
// whole, the same plan run at once: each run found by its row of runs.csv, which
// but for its number is the same in both. The manifest, which lists the files
// by their names, is left out.
std::map<std::string, std::string> AsNumberedIn(const std::string& grown, const std::string& whole) {
  std::map<std::string, std::string> runOf;  // a row without its number: its run in whole
  for (const std::string& row : Lines(ReadFile(whole + "/runs.csv"))) runOf[row.substr(row.find(','))] = row.substr(0, row.find(','));
  std::map<std::string, std::string> numbers;  // grown's run: whole's
  for (const std::string& row : Lines(ReadFile(grown + "/runs.csv"))) {
    const auto found = runOf.find(row.substr(row.find(',')));
    EXPECT_NE(found, runOf.end()) << "no such run in the whole sweep: " << row;
    if (found != runOf.end()) numbers[row.substr(0, row.find(','))] = found->second;
  }
  std::map<std::string, std::string> files;
  for (const auto& [file, content] : SweepFiles(grown)) {
    std::string name = file;
    std::string text = content;
    if (name == "manifest.csv") continue;
    const std::size_t at = name.find("run-");
    if (at != std::string::npos) {
      const std::string number = numbers.at(std::to_string(std::stoll(name.substr(at + 4, 6))));
      name.replace(at + 4, 6, std::string(6 - number.size(), '0') + number);
    }
    if (name == "runs.csv" || name == "series.csv") text = RenumberedTable(text, numbers);
    if (name.rfind("records/", 0) == 0) {
      std::string lines;
      for (const std::string& line : Lines(text)) lines += WithRunOf(line, numbers) + "\n";
      text = lines;
    }
    if (name == "baseline.csv") {
      std::string lines;
      for (const std::string& line : Lines(text)) {
        std::vector<std::string> fields(1);
        for (const char c : line) {
          if (c == ',') {
            fields.emplace_back();
          } else {
            fields.back() += c;
          }
        }
        for (const std::size_t f : {std::size_t{10}, std::size_t{11}}) {
          if (numbers.count(fields[f]) > 0) fields[f] = numbers.at(fields[f]);
        }
        std::string joined;
        for (const std::string& field : fields) joined += (joined.empty() ? "" : ",") + field;
        lines += joined + "\n";
      }
      text = lines;
    }
    files[name] = text;
  }
  return files;
}

// Growing a finished sweep: more seeds, more values (one before the others), or both.
struct TGrowthCase {
  const char* Name;
  std::vector<std::string> First;  // the options the folder is first run with
  std::vector<std::string> Grown;  // and then resumed with
  int NewRuns;
};

void PrintTo(const TGrowthCase& c, std::ostream* out) { *out << c.Name; }

// Two modes, random among them, so that the baseline is made again too.
const std::vector<std::string> kGrowthPlan = {"--size", "40x40", "--agents", "5", "--steps", "30",
                                              "--mode", "hill,random", "--every", "7", "--per-step"};

class SweepGrowthTest : public test::TScratchTest, public ::testing::WithParamInterface<TGrowthCase> {};

INSTANTIATE_TEST_SUITE_P(
    Table, SweepGrowthTest,
    ::testing::ValuesIn(std::vector<TGrowthCase>{
        {"MoreSeeds", {"--threshold", "90,157", "--seeds", "2"}, {"--threshold", "90,157", "--seeds", "3"}, 4},
        {"AnEarlierSeed", {"--seeds", "2", "--seed", "2"}, {"--seeds", "3"}, 2},
        {"MoreValues", {"--threshold", "90,157"}, {"--threshold", "30,90,157,170"}, 4},
        {"AFixedOptionVaried", {"--threshold", "90,157"}, {"--threshold", "90,157", "--noise", "4,0"}, 4},
        {"Both", {"--threshold", "90,157", "--seeds", "2"}, {"--threshold", "30,90,157", "--seeds", "3"}, 10},
    }),
    [](const ::testing::TestParamInfo<TGrowthCase>& info) { return std::string(info.param.Name); });

TEST_P(SweepGrowthTest, AGrownSweepIsTheWholePlanItsRunsKeepingTheirNumbers) {
  const std::vector<std::string> first = With(kGrowthPlan, GetParam().First);
  const std::vector<std::string> grown = With(kGrowthPlan, GetParam().Grown);
  ASSERT_EQ(RunSweep(With(first, {"--out", In("grown")})).Status, 0);
  const auto before = SweepFiles(In("grown"));
  const TRunResult resumed = RunSweep(With(grown, {"--out", In("grown"), "--resume"}));
  ASSERT_EQ(resumed.Status, 0) << resumed.Err;
  EXPECT_EQ(resumed.Out.rfind("runs: " + std::to_string(GetParam().NewRuns) + "\n", 0), 0u) << resumed.Out;
  // The runs there were keep their numbers and files; the new ones come after them.
  const auto after = SweepFiles(In("grown"));
  std::size_t kept = 0;
  for (const auto& [name, text] : before) {
    if (name.find("run-") == std::string::npos) continue;
    EXPECT_EQ(after.at(name), text) << name;
    ++kept;
  }
  EXPECT_EQ(Lines(ReadFile(In("grown/runs.csv"))).size(), 1 + kept / 3 + GetParam().NewRuns);
  ASSERT_EQ(RunSweep(With(grown, {"--out", In("whole")})).Status, 0);
  std::map<std::string, std::string> whole = SweepFiles(In("whole"));
  whole.erase("manifest.csv");
  const std::map<std::string, std::string> renumbered = AsNumberedIn(In("grown"), In("whole"));
  EXPECT_EQ(renumbered.size(), whole.size());
  for (const auto& [name, text] : whole) {
    if (name == "plan.txt") continue;  // the grown folder's names both plans
    ASSERT_EQ(renumbered.count(name), 1u) << name;
    EXPECT_TRUE(renumbered.at(name) == text) << name;
  }
  // plan.txt keeps both plans, which number the runs; a second resume of the
  // grown plan runs nothing and grows nothing.
  const std::string plan = ReadFile(In("grown/plan.txt"));
  const std::string wholePlan = ReadFile(In("whole/plan.txt"));
  EXPECT_NE(plan.find("\ngrown to:\n" + wholePlan.substr(wholePlan.find('\n') + 1)), std::string::npos) << plan;
  const TRunResult again = RunSweep(With(grown, {"--out", In("grown"), "--resume"}));
  EXPECT_EQ(again.Out.rfind("runs: 0\n", 0), 0u) << again.Out;
  EXPECT_EQ(ReadFile(In("grown/plan.txt")), plan);
}

// Growing a finished sweep by merging in a folder of the runs added, or its
// shards: the same files, numbers and plan.txt as a --resume of the plan of both.
struct TMergeGrowthCase {
  const char* Name;
  std::vector<std::string> First;   // the folder's plan
  std::vector<std::string> Added;   // the added runs', in Shards shards
  std::vector<std::string> United;  // the plan a --resume grows the folder to
  int Shards;
  int Runs;  // of the grown plan
  int AddedRuns;
};

void PrintTo(const TMergeGrowthCase& c, std::ostream* out) { *out << c.Name; }

class SweepMergeGrowthTest : public test::TScratchTest, public ::testing::WithParamInterface<TMergeGrowthCase> {};

INSTANTIATE_TEST_SUITE_P(
    Table, SweepMergeGrowthTest,
    ::testing::ValuesIn(std::vector<TMergeGrowthCase>{
        {"MoreSeeds", {"--threshold", "90,157", "--seeds", "2"}, {"--threshold", "90,157", "--seed", "3"},
         {"--threshold", "90,157", "--seeds", "3"}, 1, 12, 4},
        {"AnEarlierSeed", {"--seeds", "2", "--seed", "2"}, {"--seed", "1"}, {"--seeds", "3", "--seed", "1"}, 1, 6, 2},
        {"MoreValues", {"--threshold", "90,157"}, {"--threshold", "30,170"}, {"--threshold", "90,157,30,170"}, 1, 8, 4},
        {"AFixedOptionVariedInShards", {"--threshold", "90,157"}, {"--threshold", "90,157", "--noise", "0"},
         {"--threshold", "90,157", "--noise", "4,0"}, 2, 8, 4},
    }),
    [](const ::testing::TestParamInfo<TMergeGrowthCase>& info) { return std::string(info.param.Name); });

TEST_P(SweepMergeGrowthTest, MergingTheAddedRunsGrowsTheSweepAsAResumeWould) {
  const TMergeGrowthCase& c = GetParam();
  ASSERT_EQ(RunSweep(With(With(kGrowthPlan, c.First), {"--out", In("first")})).Status, 0);
  std::vector<std::string> merge = {"merge", "--out", In("merged"), In("first")};
  for (int shard = 0; shard < c.Shards; ++shard) {
    const std::string dir = In("added" + std::to_string(shard));
    std::vector<std::string> added = With(With(kGrowthPlan, c.Added), {"--out", dir});
    if (c.Shards > 1) added = With(added, {"--shard", std::to_string(shard) + "/" + std::to_string(c.Shards)});
    ASSERT_EQ(RunSweep(added).Status, 0);
    merge.push_back(dir);
  }
  const TRunResult merged = RunSweep(merge);
  ASSERT_EQ(merged.Status, 0) << merged.Err;
  EXPECT_EQ(merged.Out, "merged: " + std::to_string(c.Runs) + " runs from " + std::to_string(c.Shards + 1) +
                            " folders\ngrown: by " + std::to_string(c.AddedRuns) + " runs\nfolder: " + In("merged") +
                            "\n");
  ASSERT_EQ(RunSweep(With(With(kGrowthPlan, c.First), {"--out", In("grown")})).Status, 0);
  ASSERT_EQ(RunSweep(With(With(kGrowthPlan, c.United), {"--out", In("grown"), "--resume"})).Status, 0);
  EXPECT_TRUE(SweepFiles(In("merged")) == SweepFiles(In("grown")));
}

// Runs added in a folder that would change the files of the sweep's runs are
// not merged: the option and both values are named, and nothing is written.
struct TMergeNoGrowthCase {
  std::vector<std::string> Added;  // besides --threshold 90,157 --seed 2
  const char* Fault;               // % is the added folder, @ the first
};

void PrintTo(const TMergeNoGrowthCase& c, std::ostream* out) { *out << c.Fault; }

class SweepMergeNoGrowthTest : public test::TScratchTest,
                               public ::testing::WithParamInterface<TMergeNoGrowthCase> {};

INSTANTIATE_TEST_SUITE_P(
    Table, SweepMergeNoGrowthTest,
    ::testing::ValuesIn(std::vector<TMergeNoGrowthCase>{
        {{"--every", "5"}, "'%' holds --every 5, '@' --every 7"},
        {{"--every", "7", "--per-step"}, "'%' holds --per-step on, '@' --per-step off"},
        {{"--every", "7", "--sheet", "visits"}, "'%' holds --sheet visits, '@' --sheet field"},
    }));

TEST_P(SweepMergeNoGrowthTest, NamesTheOptionAndBothValuesAndWritesNothing) {
  const std::vector<std::string> plan = {"--size", "40x40", "--agents", "5", "--steps", "30", "--threshold", "90,157"};
  ASSERT_EQ(RunSweep(With(plan, {"--every", "7", "--out", In("first")})).Status, 0);
  ASSERT_EQ(RunSweep(With(With(plan, GetParam().Added), {"--seed", "2", "--out", In("added")})).Status, 0);
  const TRunResult merged = RunSweep({"merge", "--out", In("merged"), In("first"), In("added")});
  EXPECT_EQ(merged.Status, 1);
  std::string fault = GetParam().Fault;
  fault.replace(fault.find('%'), 1, In("added"));
  fault.replace(fault.find('@'), 1, In("first"));
  EXPECT_EQ(merged.Err, "trevolin-sweep: " + fault + ": a sweep grows only by added values and seeds\n");
  EXPECT_FALSE(std::filesystem::exists(In("merged")));
}

// A plan that drops a run of the folder's, or changes its files, is refused, naming
// the option and both its values; the folder is left as it was.
struct TNoGrowthCase {
  std::vector<std::string> Resumed;  // after --threshold 90,157 --seeds 2 --seed 2
  const char* Fault;
};

void PrintTo(const TNoGrowthCase& c, std::ostream* out) { *out << c.Fault; }

class SweepNoGrowthTest : public test::TScratchTest, public ::testing::WithParamInterface<TNoGrowthCase> {};

INSTANTIATE_TEST_SUITE_P(
    Table, SweepNoGrowthTest,
    ::testing::ValuesIn(std::vector<TNoGrowthCase>{
        {{"--threshold", "90,170", "--seeds", "2", "--seed", "2"}, "--threshold 90,157, this plan --threshold 90,170"},
        {{"--threshold", "90,157", "--seeds", "2", "--seed", "2", "--steps", "40"}, "--steps 30, this plan --steps 40"},
        {{"--threshold", "90,157", "--seeds", "2", "--seed", "3"}, "--seeds 2..3, this plan --seeds 3..4"},
        {{"--threshold", "90,157", "--seeds", "2", "--seed", "2", "--every", "5"}, "--every 7, this plan --every 5"},
        {{"--threshold", "90,157", "--seeds", "3", "--seed", "1", "--shard", "0/2"}, "--shard 0/1, this plan --shard 0/2"},
    }));

TEST_P(SweepNoGrowthTest, RefusesAPlanThatDropsARunNamingTheOptionAndBothValues) {
  const std::vector<std::string> plan = {"--size", "40x40", "--agents", "5", "--steps", "30", "--every", "7"};
  ASSERT_EQ(RunSweep(With(plan, {"--threshold", "90,157", "--seeds", "2", "--seed", "2", "--out", In("sweep")})).Status, 0);
  const auto files = test::FolderFiles(In("sweep"));
  std::vector<std::string> resumed = {"--size", "40x40", "--agents", "5"};
  if (std::find(GetParam().Resumed.begin(), GetParam().Resumed.end(), "--steps") == GetParam().Resumed.end()) {
    resumed.insert(resumed.end(), {"--steps", "30"});
  }
  if (std::find(GetParam().Resumed.begin(), GetParam().Resumed.end(), "--every") == GetParam().Resumed.end()) {
    resumed.insert(resumed.end(), {"--every", "7"});
  }
  const TRunResult refused = RunSweep(With(With(resumed, GetParam().Resumed), {"--out", In("sweep"), "--resume"}));
  EXPECT_EQ(refused.Status, 2);
  EXPECT_EQ(refused.Err, "trevolin-sweep: --resume: '" + In("sweep") + "' holds " + GetParam().Fault +
                             ": a sweep grows only by added values and seeds (see --help)\n");
  EXPECT_TRUE(test::FolderFiles(In("sweep")) == files);
}

// The thumbnails' edge and the heat map's measure only draw the same runs: a
// resume with others runs nothing and grows nothing, and draws with them.
TEST_F(SweepFolderTest, TheOptionsOfThePicturesMakeNoOtherPlan) {
  const std::vector<std::string> plan = {"--size", "40x40", "--agents", "5", "--steps", "30",
                                         "--threshold", "90,157", "--wiggle", "0,20"};
  ASSERT_EQ(RunSweep(With(plan, {"--out", In("sweep")})).Status, 0);
  ASSERT_EQ(RunSweep(With(plan, {"--thumb", "20", "--heat", "visited_fraction", "--out", In("other")})).Status, 0);
  const std::string planText = ReadFile(In("sweep/plan.txt"));
  const TRunResult resumed =
      RunSweep(With(plan, {"--thumb", "20", "--heat", "visited_fraction", "--out", In("sweep"), "--resume"}));
  ASSERT_EQ(resumed.Status, 0) << resumed.Err;
  EXPECT_EQ(resumed.Out.rfind("runs: 0\n", 0), 0u) << resumed.Out;
  EXPECT_EQ(ReadFile(In("sweep/plan.txt")), planText);
  for (const char* picture : {"sheet.png", "heatmap.png"}) {
    EXPECT_EQ(ReadFile(In(std::string("sweep/") + picture)), ReadFile(In(std::string("other/") + picture))) << picture;
  }
}

}  // namespace
}  // namespace trevolin
