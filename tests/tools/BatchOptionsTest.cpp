// trevolin-batch's command line: defaults, accepted values, and every kind of bad
// option with its one-line message and exit status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#include "BatchOptions.h"
#include "BatchTestSupport.h"

namespace trevolin {
namespace {

using test::RunBatch;
using test::TRunResult;

// Checks how command-line words turn into a TBatchOptions value or into a refusal. Accepted words
// go straight to ParseOptions, and a predicate in the table row inspects the result. Refused words
// go through RunBatch instead, so that exit status, both output streams and the absence of an
// output file can be checked together. Both tables feed a parameterized test, and the bad rows
// also need the scratch folder of their fixture, whose path Resolved puts in place of "@".
TEST(BatchOptionsTest, NoOptionsGiveTheWindowsDefaults) {
  const TBatchOptions options = ParseOptions({});
  const TBatchParameters& p = options.Parameters;
  EXPECT_EQ(p.Agents, 10);
  EXPECT_EQ(p.CellSize, 4);
  EXPECT_EQ(p.Threshold, 157);
  EXPECT_EQ(p.Wiggle, 0);
  EXPECT_EQ(p.Mode, TSteering::HillClimb);
  // The three decimals are held as text, so the spelling counts here: a default of ".04" would
  // fail although it is the same number.
  EXPECT_EQ(p.Diffuse, "0.04");
  EXPECT_EQ(p.Noise, "4");
  EXPECT_EQ(p.DScale, "0.1");
  EXPECT_EQ(p.Width, 404);
  EXPECT_EQ(p.Height, 404);
  EXPECT_EQ(options.Steps, 1000);
  // No seed is an empty optional, not 0, because 0 is a seed that can be asked for, as the "seed
  // 0" row below shows.
  EXPECT_FALSE(options.Seed.has_value());
  EXPECT_TRUE(options.PngFile.empty());
  EXPECT_TRUE(options.FramesDir.empty());
  EXPECT_TRUE(options.CsvFile.empty());
  EXPECT_EQ(options.Scale, 1);
  EXPECT_FALSE(options.Help);
}

// A row carries a predicate rather than an expected value, since rows look at fields of different
// types and some look at two or three at once.
struct TGoodCase {
  std::vector<std::string> Args;
  std::function<bool(const TBatchOptions&)> Holds;
  const char* What;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing row would be shown as raw bytes.
void PrintTo(const TGoodCase& c, std::ostream* out) { *out << c.What; }

class GoodOptionTest : public ::testing::TestWithParam<TGoodCase> {};

TEST_P(GoodOptionTest, IsTakenAsGiven) {
  EXPECT_TRUE(GetParam().Holds(ParseOptions(GetParam().Args)));
}

// The numeric rows sit on the accepted side of a limit, and the bad table holds the neighbours:
// 100000 agents here, 100001 there; cell size 1 and 10 here, 0 and 11 there. When a limit moves,
// both tables change. Rows with --scale or --every also name an output, because either option
// alone is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodOptionTest,
    ::testing::ValuesIn(std::vector<TGoodCase>{
        {{"--agents", "0"}, [](const TBatchOptions& o) { return o.Parameters.Agents == 0; }, "no agents"},
        {{"--agents=100000"}, [](const TBatchOptions& o) { return o.Parameters.Agents == 100000; }, "most agents, after ="},
        {{"--cell-size", "1"}, [](const TBatchOptions& o) { return o.Parameters.CellSize == 1; }, "smallest cell"},
        {{"--cell-size", "10"}, [](const TBatchOptions& o) { return o.Parameters.CellSize == 10; }, "largest cell"},
        {{"--threshold", "0", "--wiggle", "180"},
         [](const TBatchOptions& o) { return o.Parameters.Threshold == 0 && o.Parameters.Wiggle == 180; },
         "angle ends"},
        {{"--mode", "roulette"}, [](const TBatchOptions& o) { return o.Parameters.Mode == TSteering::Roulette; }, "roulette"},
        {{"--mode", "hill"}, [](const TBatchOptions& o) { return o.Parameters.Mode == TSteering::HillClimb; }, "hill"},
        {{"--mode", "random"}, [](const TBatchOptions& o) { return o.Parameters.Mode == TSteering::Random; }, "random"},
        {{"--diffuse", "-0.5", "--noise", "1e3", "--dscale", ".5"},
         [](const TBatchOptions& o) {
           // The texts must come back as typed, not tidied: "1e3" must not become "1000", nor ".5"
           // become "0.5".
           return o.Parameters.Diffuse == "-0.5" && o.Parameters.Noise == "1e3" && o.Parameters.DScale == ".5";
         },
         "decimals kept as texts"},
        {{"--size", "10x4096"},
         [](const TBatchOptions& o) { return o.Parameters.Width == 10 && o.Parameters.Height == 4096; },
         "size ends"},
        {{"--steps", "0"}, [](const TBatchOptions& o) { return o.Steps == 0; }, "no steps"},
        {{"--seed", "18446744073709551615"},
         [](const TBatchOptions& o) { return o.Seed == 18446744073709551615ULL; }, "largest seed"},
        {{"--seed", "0"}, [](const TBatchOptions& o) { return o.Seed == 0ULL; }, "seed 0"},
        {{"--png", "a.png", "--scale", "16"},
         [](const TBatchOptions& o) { return o.PngFile == "a.png" && o.Scale == 16; }, "picture"},
        {{"--visits-png", "v.png", "--scale", "2"},
         [](const TBatchOptions& o) { return o.VisitsPngFile == "v.png" && o.Scale == 2; },
         "visits"},
        {{"--frames", "film", "--every", "7", "--scale", "2"},
         [](const TBatchOptions& o) { return o.FramesDir == "film" && o.Every == 7 && o.Scale == 2; },
         "frames"},
        {{"--csv", "run.csv"}, [](const TBatchOptions& o) { return o.CsvFile == "run.csv"; }, "record"},
        {{"--help"}, [](const TBatchOptions& o) { return o.Help; }, "help"},
        {{"--version"}, [](const TBatchOptions& o) { return o.Version; }, "version"},
    }));

// The message serves twice, as the expected text and as the row's printed name. "@" may stand in
// the arguments and in the message.
struct TBadCase {
  std::vector<std::string> Args;
  const char* Message;  // after "trevolin-batch: ", before " (see --help)"
};

void PrintTo(const TBadCase& c, std::ostream* out) { *out << c.Message; }

// TScratchTest already brings in the GoogleTest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add that base a second time.
class BadOptionTest : public test::TScratchTest,
                      public ::testing::WithParamInterface<TBadCase> {};

TEST_P(BadOptionTest, StopsWithOneLineNamingItAndStatus2) {
  // An ordinary file for the row that wants its frames folder at "@plain-file", where no folder
  // can be made. The unnamed stream is closed at the end of this statement, so the file is
  // complete before the run starts.
  std::ofstream(In("plain-file")) << "x";
  const TRunResult result = RunBatch(Resolved(GetParam().Args));
  EXPECT_EQ(result.Status, 2);
  EXPECT_EQ(result.Out, "");
  // The message is resolved like the arguments, so that both hold the same scratch path. The whole
  // error stream is compared, which rules out a second line.
  EXPECT_EQ(result.Err, "trevolin-batch: " + Resolved(GetParam().Message) + " (see --help)\n");
  // Nothing is written for a run that never starts.
  EXPECT_FALSE(std::filesystem::exists(In("out.csv")));
}

// A size is split at its "x" and the faulty side alone is reported: "wxh" complains of 'w', "40x40
// " of '40 '. "1e400" is well formed but exceeds the largest double, about 1.8e308, hence a
// message of its own. The rows that put a good "--csv @out.csv" before a bad option show that the
// record is not left behind when a later option is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOptionTest,
    ::testing::ValuesIn(std::vector<TBadCase>{
        {{"--agents", "-1"}, "--agents: -1 is not in 0..100000"},
        {{"--agents", "3", "--agents", "4"}, "--agents is given more than once"},
        {{"--png", "a.png", "--png=b.png"}, "--png is given more than once"},
        {{"--agents", "100001"}, "--agents: 100001 is not in 0..100000"},
        {{"--agents", "ten"}, "--agents: 'ten' is not a valid integer value"},
        {{"--cell-size", "0"}, "--cell-size: 0 is not in 1..10"},
        {{"--cell-size", "11"}, "--cell-size: 11 is not in 1..10"},
        {{"--threshold", "181"}, "--threshold: 181 is not in 0..180"},
        {{"--wiggle", "-1"}, "--wiggle: -1 is not in 0..180"},
        {{"--mode", "climb"}, "--mode: 'climb' is not hill, roulette or random"},
        {{"--diffuse", "0,04"}, "--diffuse: '0,04' is not a valid floating point value"},
        {{"--dscale", ""}, "--dscale: '' is not a valid floating point value"},
        {{"--noise", "1e400"}, "--noise: '1e400' is beyond the range of a double"},
        {{"--size", "404"}, "--size: '404' is not WIDTHxHEIGHT"},
        {{"--size", "9x404"}, "--size: 9 is not in 10..4096"},
        {{"--size", "404x4097"}, "--size: 4097 is not in 10..4096"},
        {{"--size", "wxh"}, "--size: 'w' is not a valid integer value"},
        // The conversions pass over blanks; the command line takes none.
        {{"--agents", " 5"}, "--agents: ' 5' is not a valid integer value"},
        {{"--size", "40x40 "}, "--size: '40 ' is not a valid integer value"},
        {{"--dscale", "0.1 "}, "--dscale: '0.1 ' is not a valid floating point value"},
        {{"--noise", "\t4"}, "--noise: '\t4' is not a valid floating point value"},
        {{"--steps", "-1"}, "--steps: -1 is not in 0..2147483647"},
        {{"--seed", "-1"}, "--seed: '-1' is not a whole number 0..18446744073709551615"},
        {{"--seed", "18446744073709551616"},
         "--seed: '18446744073709551616' is not a whole number 0..18446744073709551615"},
        {{"--seed", "12a"}, "--seed: '12a' is not a whole number 0..18446744073709551615"},
        {{"--png", "a.png", "--scale", "0"}, "--scale: 0 is not in 1..16"},
        {{"--png", "a.png", "--scale", "17"}, "--scale: 17 is not in 1..16"},
        {{"--frames", "film", "--every", "0"}, "--every: 0 is not in 1..2147483647"},
        {{"--every", "5"}, "--every needs --frames, --film or --series"},
        {{"--series", ""}, "--series needs a name"},
        {{"--series", "@missing/s.csv"}, "--series: cannot write '@missing/s.csv': No such file or directory"},
        {{"--scale", "2"}, "--scale needs --png, --visits-png or --frames"},
        {{"--png", ""}, "--png needs a name"},
        {{"--visits-png", ""}, "--visits-png needs a name"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--agents"}, "--agents needs a value N"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--csv", "@out.csv", "--png", "@missing/a.png"}, "--png: there is no folder '@missing'"},
        {{"--csv", "@out.csv", "--frames", "@plain-file"},
         "--frames: cannot make the folder '@plain-file': Not a directory"},
        {{"--csv", "@missing/out.csv"}, "--csv: cannot write '@missing/out.csv': No such file or directory"},
    }));

TEST(BatchHelpTest, ListsEveryOptionAndTheExitStatuses) {
  // Help that was asked for is a success: its text goes to standard output, and the error stream
  // stays empty.
  const TRunResult result = RunBatch({"--help"});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Err, "");
  for (const char* option : {"--agents N", "--cell-size N", "--threshold DEG", "--wiggle DEG",
                             "--mode hill|roulette|random", "--diffuse X", "--noise X", "--dscale X",
                             "--steps N", "--seed N", "--size WxH", "--png FILE", "--visits-png FILE", "--scale K",
                             "--frames DIR", "--every K", "--csv FILE", "--series FILE", "--help"}) {
    // The placeholder is part of the searched text, so changing "--scale K" to "--scale N" in the
    // help fails here too.
    EXPECT_NE(result.Out.find(option), std::string::npos) << option;
  }
  EXPECT_NE(result.Out.find("Exit status: 0"), std::string::npos);
}

}  // namespace
}  // namespace trevolin
