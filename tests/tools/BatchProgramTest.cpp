// trevolin-batch as a program: its exit statuses, no display needed, files
// identical to those of the same run in another process, files that cannot be
// written, and runs stopped by a signal.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <ostream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "CsvRecord.h"

namespace trevolin {
namespace {

using test::ReadFile;
using test::RunBatch;

class BatchProgramTest : public test::TScratchTest {
 protected:
  // Runs the program with args and no display of any kind; its exit status. A
  // limit other than 0 caps the size of every file it writes, in the shell's
  // blocks, as a file system about to fill up would.
  int RunProgram(const std::string& args, int fileSizeLimit = 0) {
    const std::string limit =
        fileSizeLimit > 0 ? "ulimit -f " + std::to_string(fileSizeLimit) + "; " : "";
    const std::string command = limit + "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(TREVOLIN_BATCH_PROGRAM) + "' " + args + " >'" +
                                In("out.txt") + "' 2>'" + In("err.txt") + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The names in the scratch folder that a file abandoned half-written would have.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".partial-") != std::string::npos) names.push_back(name);
    }
    return names;
  }
};

struct TStatusCase {
  const char* Args;
  int Status;
};

void PrintTo(const TStatusCase& c, std::ostream* out) { *out << c.Args; }

class BatchStatusTest : public BatchProgramTest,
                        public ::testing::WithParamInterface<TStatusCase> {};

TEST_P(BatchStatusTest, ExitsWithTheStatusOfHowTheRunEnded) {
  EXPECT_EQ(RunProgram(GetParam().Args), GetParam().Status) << ReadFile(In("err.txt"));
}

INSTANTIATE_TEST_SUITE_P(Table, BatchStatusTest,
                         ::testing::ValuesIn(std::vector<TStatusCase>{
                             {"--size 40x40 --steps 3", 0},
                             {"--help", 0},
                             {"--size 40x40 --steps 3 --dscale -1", 1},
                             {"--size 40x40 --bogus", 2},
                         }));

TEST_F(BatchProgramTest, WritesTheFilesOfTheSameRunInAnotherProcess) {
  ASSERT_EQ(RunProgram("--size 60x60 --steps 7 --seed 11 --csv '" + In("program.csv") +
                       "' --png '" + In("program.png") + "'"),
            0)
      << ReadFile(In("err.txt"));
  EXPECT_EQ(ReadFile(In("out.txt")).rfind("seed: 11\nsteps completed: 7\n", 0), 0u);
  ASSERT_EQ(RunBatch({"--size", "60x60", "--steps", "7", "--seed", "11", "--csv", In("here.csv"),
                      "--png", In("here.png")})
                .Status,
            0);
  EXPECT_EQ(ReadFile(In("program.csv")), ReadFile(In("here.csv")));
  EXPECT_EQ(ReadFile(In("program.png")), ReadFile(In("here.png")));
}

// At the defaults the field grows by about 4 % a step until, after some 18,000
// steps, a value passes the double range.
TEST_F(BatchProgramTest, ADefaultRunEndsWithTheOverflowAndKeepsItsFiles) {
  ASSERT_EQ(RunProgram("--steps 40000 --seed 5 --csv '" + In("run.csv") + "' --png '" +
                       In("end.png") + "'"),
            1);
  EXPECT_EQ(ReadFile(In("err.txt")), "Floating point overflow\n");
  const std::vector<std::string> out = test::Lines(ReadFile(In("out.txt")));
  ASSERT_GE(out.size(), 2u);
  const std::string completed = out[1].substr(out[1].find(": ") + 2);
  const std::vector<std::string> rows = test::Lines(ReadFile(In("run.csv")));
  ASSERT_EQ(rows.size(), std::stoul(completed) + 1);
  EXPECT_GT(rows.size(), 10000u);
  EXPECT_EQ(rows.front(), kStepHeader);
  // Every row is whole: its step number, and the field's largest value is finite.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].rfind(std::to_string(i) + ",", 0), 0u) << rows[i];
    ASSERT_EQ(std::count(rows[i].begin(), rows[i].end(), ','), 8) << rows[i];
  }
  const std::string last = rows.back();
  const std::size_t maxStart = last.find(',', last.find(',') + 1) + 1;
  const double lastMax = std::stod(last.substr(maxStart, last.find(',', maxStart) - maxStart));
  EXPECT_GT(lastMax, 1e300);
  EXPECT_TRUE(std::isfinite(lastMax));
  const QImage picture(QString::fromStdString(In("end.png")));
  EXPECT_EQ(picture.size(), QSize(404, 404));
}

struct TWriteFailureCase {
  const char* Name;
  const char* Args;        // @ stands for the scratch folder
  int FileSizeLimit;       // in the shell's blocks; 0 for none
  const char* Path;        // the file that cannot be written
  const char* Reason;
  bool AllStepsRan;        // the failure comes after the last step
  bool Absent;             // the file is not there afterwards
};

void PrintTo(const TWriteFailureCase& c, std::ostream* out) { *out << c.Name; }

class BatchWriteFailureTest : public BatchProgramTest,
                              public ::testing::WithParamInterface<TWriteFailureCase> {};

TEST_P(BatchWriteFailureTest, EndsWithTheMessageAndStatus1AndLeavesNoHalfFile) {
  const TWriteFailureCase& c = GetParam();
  ASSERT_EQ(RunProgram(Resolved(c.Args), c.FileSizeLimit), 1);
  EXPECT_EQ(ReadFile(In("err.txt")), "trevolin-batch: cannot write '" + Resolved(c.Path) +
                                         "': " + c.Reason + "\n");
  EXPECT_EQ(ReadFile(In("out.txt")).find("steps completed: 200\n") != std::string::npos,
            c.AllStepsRan)
      << ReadFile(In("out.txt"));
  EXPECT_EQ(Leftovers(), std::vector<std::string>());
  EXPECT_EQ(!std::filesystem::exists(Resolved(c.Path)), c.Absent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchWriteFailureTest,
    ::testing::ValuesIn(std::vector<TWriteFailureCase>{
        {"csv on a full device", "--size 40x40 --steps 200 --csv /dev/full", 0, "/dev/full",
         "No space left on device", true, false},
        {"png on a full device", "--size 40x40 --steps 200 --png /dev/full", 0, "/dev/full",
         "No space left on device", true, false},
        // Some 11 kB of rows, all held back until the last flush.
        {"csv filling up in the last flush", "--size 40x40 --steps 200 --seed 3 --csv @run.csv", 4,
         "@run.csv", "File too large", true, false},
        // Over 64 kB of rows: a flush on the way fails and stops the run.
        {"csv filling up during the run", "--size 40x40 --steps 4000 --seed 3 --csv @run.csv", 4,
         "@run.csv", "File too large", false, false},
        // A picture is whole or absent.
        {"png too large for the disk", "--steps 200 --seed 3 --png @end.png", 4, "@end.png",
         "File too large", true, true},
    }));

struct TSignalCase {
  int Signal;
  int Status;
};

void PrintTo(const TSignalCase& c, std::ostream* out) { *out << "signal " << c.Signal; }

class BatchSignalTest : public BatchProgramTest,
                        public ::testing::WithParamInterface<TSignalCase> {};

// The run is cheap and never overflows, so that it is still running whenever
// the signal comes; the signal comes once some rows have reached the CSV.
TEST_P(BatchSignalTest, KeepsTheCompletedStepsWholeAndEndsWithTheSignalsStatus) {
  const std::vector<std::string> args = {"--size", "40x40", "--agents", "2", "--diffuse", "0",
                                         "--seed", "9"};
  std::vector<std::string> endless = args;
  endless.insert(endless.end(), {"--steps", "2147483647", "--csv", In("run.csv"), "--png",
                                 In("end.png")});
  const pid_t pid = test::StartProgram(TREVOLIN_BATCH_PROGRAM, endless, In("out.txt"));
  ASSERT_GT(pid, 0);
  int status = 0;
  while (!std::filesystem::exists(In("run.csv")) || std::filesystem::file_size(In("run.csv")) == 0) {
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the run ended by itself";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, GetParam().Signal);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), GetParam().Status);

  const std::vector<std::string> rows = test::Lines(ReadFile(In("run.csv")));
  ASSERT_GT(rows.size(), 1u);
  const std::string steps = std::to_string(rows.size() - 1);
  const std::string out = ReadFile(In("out.txt"));
  EXPECT_NE(out.find("steps completed: " + steps + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("interrupted after " + steps + " steps\n"), std::string::npos) << out;
  // The rows are those of a run of exactly the completed steps.
  std::vector<std::string> bounded = args;
  bounded.insert(bounded.end(), {"--steps", steps, "--csv", In("bounded.csv")});
  ASSERT_EQ(RunBatch(bounded).Status, 0);
  EXPECT_EQ(ReadFile(In("run.csv")), ReadFile(In("bounded.csv")));
  // The picture shows the world after the last completed step, painted as it stands.
  test::TReferenceWorld reference(args);
  for (std::size_t step = 1; step < rows.size(); ++step) reference.World.SimStep();
  reference.World.PaintWorld();
  const std::vector<std::uint32_t> expected = test::PictureOf(reference.World);
  const QImage picture(QString::fromStdString(In("end.png")));
  ASSERT_EQ(picture.size(), QSize(40, 40));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(picture.pixel(x, y), expected[static_cast<std::size_t>(y * 40 + x)]) << x << "," << y;
    }
  }
  EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Table, BatchSignalTest,
                         ::testing::ValuesIn(std::vector<TSignalCase>{{SIGINT, 130},
                                                                      {SIGTERM, 143}}));

}  // namespace
}  // namespace trevolin
