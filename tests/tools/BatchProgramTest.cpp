// trevolin-batch as a program: its exit statuses, no display needed, and files
// identical to those of the same run in another process.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"

namespace trevolin {
namespace {

using test::ReadFile;
using test::RunBatch;

class BatchProgramTest : public test::TScratchTest {
 protected:
  // Runs the program with args and no display of any kind; its exit status.
  int RunProgram(const std::string& args) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(TREVOLIN_BATCH_PROGRAM) + "' " + args + " >'" +
                                In("out.txt") + "' 2>'" + In("err.txt") + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  EXPECT_EQ(rows.front(), "step,GlobalMin,GlobalMax,visited_cells,visited_fraction,random_turns,onto_visited");
  // Every row is whole: its step number, and the field's largest value is finite.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].rfind(std::to_string(i) + ",", 0), 0u) << rows[i];
    ASSERT_EQ(std::count(rows[i].begin(), rows[i].end(), ','), 6) << rows[i];
  }
  const std::string last = rows.back();
  const std::size_t maxStart = last.find(',', last.find(',') + 1) + 1;
  const double lastMax = std::stod(last.substr(maxStart, last.find(',', maxStart) - maxStart));
  EXPECT_GT(lastMax, 1e300);
  EXPECT_TRUE(std::isfinite(lastMax));
  const QImage picture(QString::fromStdString(In("end.png")));
  EXPECT_EQ(picture.size(), QSize(404, 404));
}

}  // namespace
}  // namespace trevolin
