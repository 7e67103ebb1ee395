// What a user meets first in both programs, as real processes under a bare
// environment (no display, no XDG_RUNTIME_DIR, as under cron or ssh): --version,
// no notes from Qt on standard error, and Qt's own options refused as unknown.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "BatchTestSupport.h"

namespace trevolin {
namespace {

using test::ReadFile;

// One command line and all it may answer. Out and Err are the complete texts of the two streams,
// so an empty string demands silence there.
struct TProgramCase {
  const char* Program;
  const char* Args;
  int Status;
  const char* Out;
  const char* Err;
};

// Names the failing case by its command line in GoogleTest's messages.
void PrintTo(const TProgramCase& c, std::ostream* out) { *out << c.Program << " " << c.Args; }

class ToolsProgramTest : public test::TScratchTest,
                         public ::testing::WithParamInterface<TProgramCase> {};

TEST_P(ToolsProgramTest, AnswersWithItsOwnWordsAlone) {
  // The build supplies both paths as macros. A Program other than "batch" selects the sweep.
  const std::string program =
      std::string(GetParam().Program) == "batch" ? TREVOLIN_BATCH_PROGRAM : TREVOLIN_SWEEP_PROGRAM;
  // The variables are unset for the child alone; the test process keeps its own. The paths are
  // quoted, while Args is left bare so that the shell splits it into separate arguments.
  const std::string command =
      "env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program + "' " +
      GetParam().Args + " >'" + In("out.txt") + "' 2>'" + In("err.txt") + "'";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, and WEXITSTATUS has a meaning just for a
  // process that exited normally.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << status;
  EXPECT_EQ(WEXITSTATUS(status), GetParam().Status);
  EXPECT_EQ(ReadFile(In("out.txt")), GetParam().Out);
  EXPECT_EQ(ReadFile(In("err.txt")), GetParam().Err);
}

// The options with one dash reach the program as unexpected arguments and those with two as
// unknown options, hence the two wordings.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolsProgramTest,
    ::testing::ValuesIn(std::vector<TProgramCase>{
        {"batch", "--version", 0, "trevolin-batch " TREVOLIN_VERSION "\n", ""},
        {"sweep", "--version", 0, "trevolin-sweep " TREVOLIN_VERSION "\n", ""},
        {"sweep", "--size 40x40 --mode hill,random --dry-run", 0,
         "runs: 2\nmode: hill,random\nseeds: 1..1\n", ""},
        {"batch", "--platform nowhere", 2, "",
         "trevolin-batch: unknown option '--platform' (see --help)\n"},
        {"sweep", "--platform nowhere --dry-run", 2, "",
         "trevolin-sweep: unknown option '--platform' (see --help)\n"},
        {"sweep", "-platform nowhere --dry-run", 2, "",
         "trevolin-sweep: unexpected argument '-platform' (see --help)\n"},
        {"sweep", "--dry-run -reverse", 2, "",
         "trevolin-sweep: unexpected argument '-reverse' (see --help)\n"},
        {"sweep", "--qwindowtitle x --dry-run", 2, "",
         "trevolin-sweep: unknown option '--qwindowtitle' (see --help)\n"},
    }));

}  // namespace
}  // namespace trevolin
