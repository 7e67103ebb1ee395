// trevolin-sweep as a program: killed or interrupted part way and resumed, and
// run as shards by GNU parallel and merged; both end with the files of a sweep
// run in one piece.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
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

std::size_t CountFiles(const std::filesystem::path& dir, const std::string& extension) {
  std::size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == extension && name.find(".partial-") == std::string::npos) ++count;
  }
  return count;
}

class SweepProgramTest : public test::TScratchTest {};

struct TStopCase {
  int Signal;
  int Status;  // the exit status; -1 for a process the signal ends
};

void PrintTo(const TStopCase& c, std::ostream* out) { *out << "signal " << c.Signal; }

class SweepStopTest : public test::TScratchTest, public ::testing::WithParamInterface<TStopCase> {};

// 40 runs of some 30 ms each: the signal comes once two are recorded, long
// before the last.
TEST_P(SweepStopTest, AStoppedSweepKeepsWholeFilesAndResumesToTheSameFiles) {
  const std::vector<std::string> plan = {"--size", "120x120", "--steps", "300", "--threshold",
                                         "60:180:30", "--wiggle", "0,10", "--seeds", "4",
                                         "--per-step", "--every", "100"};
  const pid_t pid = test::StartProgram(TREVOLIN_SWEEP_PROGRAM, With(plan, {"--out", In("killed"), "--jobs", "2"}),
                                       In("out.txt"));
  ASSERT_GT(pid, 0);
  int status = 0;
  while (CountFiles(In("killed/records"), ".txt") < 2) {
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the sweep ended by itself";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, GetParam().Signal);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  if (GetParam().Status < 0) {
    ASSERT_TRUE(WIFSIGNALED(status));
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), GetParam().Status);
    // A clean stop writes the tables of the runs it completed.
    EXPECT_EQ(Lines(ReadFile(In("killed/runs.csv"))).size(),
              1 + CountFiles(In("killed/records"), ".txt"));
    // The sheet waits until every run is there.
    EXPECT_FALSE(std::filesystem::exists(In("killed/sheet.png")));
  }

  // What it left under the files' own names is whole.
  const std::size_t recorded = CountFiles(In("killed/records"), ".txt");
  EXPECT_LT(recorded, 40u);
  for (const auto& entry : std::filesystem::directory_iterator(In("killed/pictures"))) {
    if (entry.path().filename().string().find(".partial-") != std::string::npos) continue;
    EXPECT_EQ(QImage(QString::fromStdString(entry.path().string())).size(), QSize(120, 120))
        << entry.path();
  }
  for (const auto& entry : std::filesystem::directory_iterator(In("killed/records"))) {
    if (entry.path().extension() == ".txt") {
      EXPECT_EQ(Lines(ReadFile(entry.path())).size(), 2u + 3) << "rows and samples " << entry.path();
    }
  }

  const TRunResult resumed = RunSweep(With(plan, {"--out", In("killed"), "--resume"}));
  ASSERT_EQ(resumed.Status, 0) << resumed.Err;
  EXPECT_EQ(resumed.Out.rfind("runs: " + std::to_string(40 - recorded) + "\n", 0), 0u) << resumed.Out;
  ASSERT_EQ(RunSweep(With(plan, {"--out", In("whole")})).Status, 0);
  const auto whole = SweepFiles(In("whole"));
  EXPECT_EQ(whole.size(), 2u + 2 + 2 + 40 + 40 + 3 + 40 + 1)
      << "lock and plan, tables, sheet and heat map, pictures, per-step CSVs, the series' two tables and "
         "curves, records and manifest";
  EXPECT_EQ(SweepFiles(In("killed")), whole);
  EXPECT_EQ(Lines(ReadFile(In("killed/timings.csv"))).size(), 41u);
}

INSTANTIATE_TEST_SUITE_P(Table, SweepStopTest,
                         ::testing::ValuesIn(std::vector<TStopCase>{
                             {SIGKILL, -1}, {SIGINT, 130}, {SIGTERM, 143}}));

TEST_F(SweepProgramTest, ThreeShardsThroughGnuParallelMergeIntoTheSweepOfOnePiece) {
  const std::vector<std::string> plan = {"--size", "60x60", "--steps", "50", "--mode",
                                         "hill,roulette,random", "--dscale", "0.05,0.1",
                                         "--seeds", "2", "--per-step", "--every", "20"};
  std::string args;
  for (const std::string& arg : plan) args += " " + arg;
  const std::string command = "parallel --will-cite --halt now,fail=1 '" +
                              std::string(TREVOLIN_SWEEP_PROGRAM) + "'" + args +
                              " --jobs 1 --shard {}/3 --out '" + In("shard") +
                              "{}' ::: 0 1 2 >'" + In("parallel.txt") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(In("parallel.txt"));
  const TRunResult merged =
      RunSweep({"merge", "--out", In("merged"), In("shard0"), In("shard1"), In("shard2")});
  ASSERT_EQ(merged.Status, 0) << merged.Err;
  ASSERT_EQ(RunSweep(With(plan, {"--out", In("whole")})).Status, 0);
  const auto whole = SweepFiles(In("whole"));
  // baseline.csv beside the tables (the plan holds random and steering modes), and
  // the series' two tables and curves.
  EXPECT_EQ(whole.size(), 2u + 3 + 2 + 12 + 12 + 3 + 12 + 1);
  EXPECT_EQ(SweepFiles(In("merged")), whole);
  EXPECT_EQ(Lines(ReadFile(In("merged/timings.csv"))).size(), 13u);
  // Each shard ran its own runs only, and left the files of the whole plan to merge.
  EXPECT_EQ(Lines(ReadFile(In("shard1/runs.csv"))).size(), 1u + 4);
  for (const char* name : {"summary.csv", "baseline.csv", "series-summary.csv", "sheet.png", "heatmap.png", "curves.png"}) {
    for (const char* shard : {"shard0/", "shard1/", "shard2/"}) {
      EXPECT_FALSE(std::filesystem::exists(In(std::string(shard) + name))) << shard << name;
      EXPECT_TRUE(std::filesystem::exists(In(std::string("merged/") + name))) << name;
    }
  }
}

}  // namespace
}  // namespace trevolin
