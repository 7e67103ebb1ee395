// trevolin-batch's runs, in-process: the record and the pictures against a world
// stepped beside it, the options against the controls they stand for, repeatable
// runs, failed steps and files, the progress bar and the speed it reports.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "BatchHost.h"
#include "BatchOptions.h"
#include "BatchTestSupport.h"
#include "Errors.h"
#include "NumberConversion.h"
#include "PanelPicture.h"
#include "RandomGenerator.h"
#include "RasterLayer.h"
#include "Regime.h"
#include "TestHost.h"
#include "VisitsPicture.h"
#include "World.h"

namespace trevolin {
namespace {

using test::Lines;
using test::PictureOf;
using test::ReadFile;
using test::RunBatch;
using test::TReferenceWorld;
using test::TRunResult;
using test::With;

// Runs trevolin-batch in-process and holds what it writes against a second world with the same
// settings and seed, stepped by hand beside it. The reference world must take as many steps as the
// run did, or its cells, pixels and counts describe another moment. Other tests set two runs'
// files against each other byte for byte, or look at the status, message and remaining files after
// a failure. File names lie in the fixture's scratch folder, so tests do not see each other's
// output. The first helper cuts a CSV line at its commas and keeps empty fields.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // The condition both finds the next comma and stores it, and the step moves past it. For "3,,8"
  // start goes 0, 2, 3, which yields "3" and an empty field before the loop ends.
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
    fields.push_back(line.substr(start, comma - start));
  }
  // The text after the last comma has no comma to end it and would be lost without this. A line
  // with no comma comes back as one field.
  fields.push_back(line.substr(start));
  return fields;
}

// A small, quick world whose agents often turn at random and cross their trails.
const std::vector<std::string> kLively = {"--size", "40x40", "--agents", "6", "--seed", "7",
                                          "--dscale", "0.002"};

class BatchRunTest : public test::TScratchTest {};

// Row by row, the CSV is compared with figures recomputed from the reference world right after the
// same step.
TEST_F(BatchRunTest, RecordsEveryStepAsTheWorldRanIt) {
  const std::vector<std::string> args = With(kLively, {"--steps", "15", "--csv", In("run.csv")});
  const TRunResult result = RunBatch(args);
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // rfind with position 0 can match at the very start only, so a result of 0 means "begins with".
  // The wall time differs from run to run, so the comparison stops before its figure.
  EXPECT_EQ(result.Out.rfind("seed: 7\nsteps completed: 15\nwall time: ", 0), 0u) << result.Out;
  EXPECT_NE(result.Out.find(" s\nsteps per second: "), std::string::npos) << result.Out;

  const std::vector<std::string> lines = Lines(ReadFile(In("run.csv")));
  // One header and 15 steps. With the header at index 0, the row of a step is found at the step's
  // own number.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0],
            "step,GlobalMin,GlobalMax,visited_cells,visited_fraction,random_turns,onto_visited,"
            "follows_others,returns_own");
  TReferenceWorld reference(args);
  TWorld& world = reference.World;
  int randomTurns = 0;
  int ontoVisited = 0;
  for (int step = 1; step <= 15; ++step) {
    // The step comes before the checks, because a row describes the world after its step, not
    // before it.
    world.SimStep();
    const std::vector<std::string> f = Fields(lines[static_cast<std::size_t>(step)]);
    ASSERT_EQ(f.size(), 9u) << lines[static_cast<std::size_t>(step)];
    int visited = 0;
    // Counted afresh from the cells, so the record's figure is not checked against a counter of
    // the same making.
    for (const TCell& cell : world.Cells.Flat()) visited += cell.Visited;
    EXPECT_EQ(std::stoi(f[0]), step);
    // The extremes read back as exactly the world's.
    EXPECT_EQ(BitsOf(StrToFloat(f[1], '.')), BitsOf(world.GlobalMin)) << "step " << step;
    EXPECT_EQ(BitsOf(StrToFloat(f[2], '.')), BitsOf(world.GlobalMax)) << "step " << step;
    EXPECT_EQ(std::stoi(f[3]), visited) << "step " << step;
    // A 40x40 world with the default cell size 4 has 10 x 10 = 100 cells, so 37 visited cells must
    // read 0.37. A change to the size in kLively changes this divisor.
    EXPECT_EQ(std::strtod(f[4].c_str(), nullptr), visited / 100.0) << "step " << step;
    EXPECT_EQ(std::stoi(f[5]), world.MoveCounts.RandomTurns) << "step " << step;
    EXPECT_EQ(std::stoi(f[6]), world.MoveCounts.OntoVisited) << "step " << step;
    int follows = 0, returns = 0;
    for (std::size_t i = 0; i < world.Agents.size(); ++i) {
      const TAgent& agent = world.Agents[i];
      // Not used.
      const TPathKind path = PathOf(world.Cells, world.Cells.IndexOf(agent.GridX, agent.GridY),
                                    static_cast<std::int32_t>(i));
      // The agent's index is handed to PathOf so that its own trail can be told from the others'.
      // Each comparison adds 0 or 1, and an agent on neither kind of path counts in neither sum.
      follows += path == TPathKind::OthersPath;
      returns += path == TPathKind::OwnPath;
    }
    EXPECT_EQ(std::stoi(f[7]), follows) << "step " << step;
    EXPECT_EQ(std::stoi(f[8]), returns) << "step " << step;
    // The sums serve the closing check alone: with both counts at 0 throughout, the comparisons
    // above would pass without showing anything.
    randomTurns += world.MoveCounts.RandomTurns;
    ontoVisited += world.MoveCounts.OntoVisited;
  }
  // The run is lively enough for both counts to say something.
  EXPECT_GT(randomTurns, 0);
  EXPECT_GT(ontoVisited, 0);
}

TEST_F(BatchRunTest, OneSeedGivesTheSameFilesByteForByte) {
  // Each run gets a folder of its own with the same file names inside, so the runs differ in
  // folder and seed and nothing else. Nine steps with a frame every 4 give frames at steps 4 and
  // 8, which are the two film files compared below.
  const auto run = [this](const std::string& folder, const char* seed) {
    std::filesystem::create_directories(In(folder));
    const TRunResult result =
        RunBatch({"--size", "60x48", "--agents", "4", "--steps", "9", "--seed", seed, "--csv",
                  In(folder + "/run.csv"), "--png", In(folder + "/end.png"), "--frames",
                  In(folder + "/film"), "--every", "4", "--scale", "2"});
    EXPECT_EQ(result.Status, 0) << result.Err;
  };
  run("a", "99");
  run("b", "99");
  run("c", "100");
  for (const char* file : {"run.csv", "end.png", "film/frame-000001.png", "film/frame-000002.png"}) {
    const std::string first = ReadFile(In(std::string("a/") + file));
    // Two empty texts would compare equal, so the files must first be shown to hold something.
    EXPECT_FALSE(first.empty()) << file;
    EXPECT_EQ(first, ReadFile(In(std::string("b/") + file))) << file;
  }
  // The counter-check: if the seed were ignored, the equalities above could hold for the wrong
  // reason.
  EXPECT_NE(ReadFile(In("a/run.csv")), ReadFile(In("c/run.csv")));
}

TEST_F(BatchRunTest, ASeedFromTheClockIsReportedAndRepeatsTheRun) {
  const std::vector<std::string> args = {"--size", "40x40", "--steps", "6"};
  const TRunResult first = RunBatch(With(args, {"--csv", In("first.csv")}));
  ASSERT_EQ(first.Status, 0);
  ASSERT_EQ(first.Out.rfind("seed: ", 0), 0u);
  // "seed: " is 6 characters long. In "seed: 42\n" the line break is at 8, so 8 - 6 = 2 characters
  // are taken.
  const std::string seed = first.Out.substr(6, first.Out.find('\n') - 6);
  // The reported seed is passed back as text, exactly as a user would copy it from the output.
  const TRunResult again = RunBatch(With(args, {"--seed", seed, "--csv", In("again.csv")}));
  ASSERT_EQ(again.Status, 0);
  EXPECT_EQ(ReadFile(In("first.csv")), ReadFile(In("again.csv")));
}

TEST_F(BatchRunTest, ThePictureIsTheComposedLayersEnlargedWithoutSmoothing) {
  const std::vector<std::string> args = {"--size", "60x40", "--agents", "3", "--steps", "5",
                                         "--seed", "3"};
  ASSERT_EQ(RunBatch(With(args, {"--png", In("one.png")})).Status, 0);
  ASSERT_EQ(RunBatch(With(args, {"--png", In("three.png"), "--scale", "3"})).Status, 0);
  TReferenceWorld reference(args);
  for (int step = 0; step < 5; ++step) reference.World.SimStep();
  const std::vector<std::uint32_t> picture = PictureOf(reference.World);
  const QImage one(QString::fromStdString(In("one.png")));
  const QImage three(QString::fromStdString(In("three.png")));
  ASSERT_EQ(one.size(), QSize(60, 40));
  ASSERT_EQ(three.size(), QSize(180, 120));
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 180; ++x) {
      // Integer division leads back to the source pixel, row first: for x = 179, y = 119 it gives
      // 39 * 60 + 59 = 2399, the last of 2400 pixels. Smoothing would show as a pixel differing
      // from this at the edge of a 3x3 block.
      const std::uint32_t expected = picture[static_cast<std::size_t>(y / 3 * 60 + x / 3)];
      // True once per source pixel, at the top left of its block, so the unscaled picture is
      // checked in the same pass without repeats.
      if (x % 3 == 0 && y % 3 == 0) {
        ASSERT_EQ(one.pixel(x / 3, y / 3), expected) << x / 3 << "," << y / 3;
      }
      ASSERT_EQ(three.pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(BatchRunTest, TheVisitsPictureIsTheVisitsAfterTheLastStepEnlarged) {
  const std::vector<std::string> args = {"--size", "60x40", "--agents", "3", "--steps", "30",
                                         "--seed", "3", "--cell-size", "2"};
  ASSERT_EQ(RunBatch(With(args, {"--visits-png", In("visits.png"), "--scale", "2"})).Status, 0);
  TReferenceWorld reference(args);
  for (int step = 0; step < 30; ++step) reference.World.SimStep();
  const QImage expected =
      PictureImage(VisitsPicture(reference.World.Cells, reference.World.CellSize));
  const QImage written(QString::fromStdString(In("visits.png")));
  // Checked before the loop, which takes its bounds from the written file: with exactly twice the
  // size, x / 2 and y / 2 stay inside the expected picture.
  ASSERT_EQ(written.size(), expected.size() * 2);
  for (int y = 0; y < written.height(); ++y) {
    for (int x = 0; x < written.width(); ++x) {
      ASSERT_EQ(written.pixel(x, y), expected.pixel(x / 2, y / 2)) << x << "," << y;
    }
  }
}

TEST_F(BatchRunTest, FramesComeEveryKStepsNumberedFromOne) {
  const std::vector<std::string> args = {"--size", "40x40", "--seed", "5"};
  // Ten steps with a frame every 3 give frames at steps 3, 6 and 9; the tenth step adds none.
  ASSERT_EQ(RunBatch(With(args, {"--steps", "10", "--frames", In("film"), "--every", "3"})).Status, 0);
  ASSERT_EQ(RunBatch(With(args, {"--steps", "6", "--png", In("six.png")})).Status, 0);
  std::vector<std::string> frames;
  for (const auto& entry : std::filesystem::directory_iterator(In("film"))) {
    frames.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(frames.begin(), frames.end());
  EXPECT_EQ(frames, (std::vector<std::string>{"frame-000001.png", "frame-000002.png", "frame-000003.png"}));
  // The second frame is taken after step 6, so it must equal the final picture of a six-step run
  // with the same seed. This also shows that the steps still to come do not affect a frame.
  EXPECT_EQ(ReadFile(In("film/frame-000002.png")), ReadFile(In("six.png")));
}

// The pixels of a picture file row by row, as 0xFFRRGGBB.
std::vector<std::uint32_t> PixelsOfFile(const std::string& path) {
  // The conversion settles the layout the raw read below depends on: 32 bits a pixel. A file that
  // cannot be loaded gives an image of no rows, hence an empty list that matches no real picture.
  const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    // Copies exactly one row's width, since a scan line may be padded beyond its last pixel.
    pixels.insert(pixels.end(), row, row + image.width());
  }
  return pixels;
}

// Each option of the world answers for its own control: the run's picture against
// a world whose controls are set directly, every value away from its default and
// from the others.
struct TMappingCase {
  // Used as the value of --mode and as the row's printed name.
  const char* Mode;
  std::int32_t Threshold, Wiggle;
};

void PrintTo(const TMappingCase& c, std::ostream* out) { *out << c.Mode; }

class BatchMappingTest : public test::TScratchTest,
                         public ::testing::WithParamInterface<TMappingCase> {};

// The controls are filled in by hand, not through ParseOptions, so a mix-up between two options
// cannot cancel itself out. Were --threshold and --wiggle swapped in the first row, the run would
// use 30 and 100 while this world uses 100 and 30.
TEST_P(BatchMappingTest, EachOptionAnswersForItsOwnControl) {
  const TMappingCase& c = GetParam();
  const TRunResult result = RunBatch(
      {"--size", "63x45", "--cell-size", "3", "--agents", "7", "--threshold",
       std::to_string(c.Threshold), "--wiggle", std::to_string(c.Wiggle), "--mode", c.Mode,
       "--diffuse", "0.03", "--noise", "3", "--dscale", "0.002", "--seed", "21", "--steps", "12",
       "--png", In("end.png")});
  ASSERT_EQ(result.Status, 0) << result.Err;

  test::TTestHost controls;
  controls.PanelWidth = 63;
  controls.PanelHeight = 45;
  controls.EditSize = "3";
  controls.EditAnzAg = "7";
  controls.Thresh = c.Threshold;
  controls.Wiggle = c.Wiggle;
  // Wrapped in a std::string so that == compares the text; on two plain char pointers it would
  // compare addresses.
  controls.Rulette = std::string(c.Mode) == "roulette";
  controls.Hill = !controls.Rulette;
  controls.EDiffuse = "0.03";
  controls.ENoise = "3";
  controls.EDScale = "0.002";
  TRandomGenerator random(21);
  TWorld world(controls, random);
  // The controls must be complete by now, and the generator freshly seeded: the world has to start
  // from the same state as the run before the twelve steps are taken.
  world.SetupWorld();
  for (int step = 0; step < 12; ++step) world.SimStep();
  // Compared inside EXPECT_TRUE, which keeps the 63 x 45 = 2835 pixel values out of a failure
  // message.
  EXPECT_TRUE(PixelsOfFile(In("end.png")) == PictureOf(world));
}

INSTANTIATE_TEST_SUITE_P(Table, BatchMappingTest,
                         ::testing::ValuesIn(std::vector<TMappingCase>{{"roulette", 100, 30},
                                                                       {"hill", 60, 140}}));

// The figure is the steps over the run's own wall time, as reported beside it.
// That time lies within the time the whole call takes, and is at least the
// processor time the run used on its one thread, which is most of what the call
// used: bounds that hold however busy the machine is, unlike a ratio of wall
// times.
TEST(BatchSpeedTest, StepsPerSecondAreTheStepsOverTheRunsOwnWallTime) {
  constexpr int kSteps = 300;
  // Both clocks are read outside the call, so the span measured here encloses the run's own wall
  // time and can serve as its upper bound.
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t processorStart = std::clock();
  const TRunResult result = RunBatch({"--seed", "4", "--steps", std::to_string(kSteps)});
  const double processor = static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC;
  const std::chrono::duration<double> call = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(result.Status, 0) << result.Err;
  // Reads the number right after a label; stod stops at the first character that does not belong
  // to it, such as the blank before "s". A missing label is recorded with EXPECT, because ASSERT
  // cannot be used in a function that returns a value, and 0 is returned.
  const auto figure = [&result](const std::string& label) {
    const std::size_t at = result.Out.find(label);
    EXPECT_NE(at, std::string::npos) << result.Out;
    return at == std::string::npos ? 0.0 : std::stod(result.Out.substr(at + label.size()));
  };
  const double seconds = figure("wall time: ");
  const double reported = figure("steps per second: ");
  // The wall time is printed to the millisecond, the figure to a tenth.
  constexpr double kHalfMillisecond = 0.0005;
  // Stops the test when the label was missing, and keeps the divisor in the last check above zero.
  ASSERT_GT(seconds, kHalfMillisecond) << result.Out;
  EXPECT_LE(seconds, call.count() + kHalfMillisecond) << result.Out;
  // Half the processor time leaves room for what the call spends outside the timed run: with 0.8 s
  // used, a reported 0.4 s still passes.
  EXPECT_GE(seconds + kHalfMillisecond, processor / 2) << result.Out;
  // Rounding is allowed for on both sides. A printed 0.600 s stands for 0.5995 to 0.6005 s, so 300
  // steps give 499.6 to 500.4 steps per second, and another 0.05 is granted for the figure's own
  // rounding.
  EXPECT_GE(reported, kSteps / (seconds + kHalfMillisecond) - 0.05) << result.Out;
  EXPECT_LE(reported, kSteps / (seconds - kHalfMillisecond) + 0.05) << result.Out;
}

// Shared by two suites; the second one does not look at BeforeRender.
struct TFailureCase {
  const char* Name;
  // Added to the test's own options. A row must not repeat one of those, since an option given
  // twice is refused with status 2 before any step.
  std::vector<std::string> Args;
  const char* Message;
  // The failing step is not counted: a failure in the second step means 1.
  int StepsCompleted;
  bool BeforeRender;  // the step fails before it paints
};

void PrintTo(const TFailureCase& c, std::ostream* out) { *out << c.Name; }

class BatchFailureTest : public test::TScratchTest,
                         public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(BatchFailureTest, StopsTheRunWithTheMessageAndKeepsWhatCameBefore) {
  const TFailureCase& c = GetParam();
  const TRunResult result = RunBatch(With(
      {"--size", "80x80", "--agents", "5", "--steps", "5", "--seed", "7", "--csv", In("run.csv"),
       "--frames", In("film"), "--png", In("end.png")},
      c.Args));
  EXPECT_EQ(result.Status, 1);
  // A failed step's message stands alone, without the "trevolin-batch: " that option and file
  // errors begin with.
  EXPECT_EQ(result.Err, std::string(c.Message) + "\n");
  EXPECT_NE(result.Out.find("steps completed: " + std::to_string(c.StepsCompleted) + "\n"),
            std::string::npos)
      << result.Out;
  // The header and one row for each completed step; the failed step leaves no row.
  EXPECT_EQ(Lines(ReadFile(In("run.csv"))).size(), static_cast<std::size_t>(c.StepsCompleted) + 1);
  // Without --every a frame is due after each step, so the files in the folder count the completed
  // steps. The folder must exist even when that count is 0, or the iterator would throw.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(In("film")),
                          std::filesystem::directory_iterator()),
            c.StepsCompleted);
  // The picture shows the world as the failed step left it: a failure before the
  // step's render leaves the last completed step's picture.
  const QImage picture(QString::fromStdString(In("end.png")));
  EXPECT_EQ(picture.size(), QSize(80, 80));
  // With no completed step there is no frame to compare with, and a step that fails after painting
  // has already changed the picture.
  if (c.StepsCompleted > 0 && c.BeforeRender) {
    // The name is built with five zeros and one digit, which holds as long as fewer than ten steps
    // complete; the run asks for 5.
    EXPECT_EQ(ReadFile(In("end.png")), ReadFile(In("film/frame-00000" + std::to_string(c.StepsCompleted) + ".png")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchFailureTest,
    ::testing::ValuesIn(std::vector<TFailureCase>{
        {"negative scaling", {"--dscale", "-1"}, "Invalid floating point operation", 0, true},
        {"a field of zeros sensed without noise", {"--dscale", "0", "--noise", "0"},
         "Invalid floating point operation", 0, false},
        {"overflow in the second step", {"--diffuse", "1e308"}, "Floating point overflow", 1, true},
    }));

// A failed step the run did not paint: its picture is the window's, a world of the
// same seed painted step by step up to the failure.
class BatchFailedStepPictureTest : public test::TScratchTest,
                                   public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(BatchFailedStepPictureTest, ShowsWhatTheWindowShowsAfterTheFailedStep) {
  const TFailureCase& c = GetParam();
  const std::vector<std::string> args =
      With({"--size", "64x48", "--agents", "4", "--steps", "6", "--seed", "11"}, c.Args);
  const TRunResult result = RunBatch(With(args, {"--png", In("end.png")}));
  ASSERT_EQ(result.Status, 1) << result.Out;
  ASSERT_EQ(result.Err, std::string(c.Message) + "\n");
  TReferenceWorld reference(args);
  // Takes the completed steps first; the failing one follows on its own, where the exception is
  // expected.
  for (int step = 0; step < c.StepsCompleted; ++step) reference.World.SimStep();
  // The failing step has to be run here as well, since the run's picture is taken after it. With 2
  // completed steps the reference calls SimStep three times.
  EXPECT_THROW(reference.World.SimStep(), ESimError);
  EXPECT_TRUE(PixelsOfFile(In("end.png")) == PictureOf(reference.World));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchFailedStepPictureTest,
    ::testing::ValuesIn(std::vector<TFailureCase>{
        {"a field of zeros sensed without noise", {"--dscale", "0", "--noise", "0"},
         "Invalid floating point operation", 0, false},
        {"overflow in the second step", {"--diffuse", "1e308"}, "Floating point overflow", 1, true},
        {"overflow in the third step", {"--diffuse", "1e154"}, "Floating point overflow", 2, true},
    }));

// Runs the rest of a test with the fake encoder first on the PATH.
class TFailingEncoderOnPath {
 public:
  // The value is copied into a string at once, because a later setenv may invalidate the pointer
  // getenv returned.
  TFailingEncoderOnPath() : Old(std::getenv("PATH")) {
    // The directory goes in front, so its program is found first, while everything else on the
    // PATH can still be reached.
    setenv("PATH", (std::string(TREVOLIN_FAILING_ENCODER_DIR) + ":" + Old).c_str(), 1);
  }
  // The environment belongs to the whole process, so later tests would meet the fake encoder too.
  // A destructor restores the PATH even when an assertion leaves the test early.
  ~TFailingEncoderOnPath() { setenv("PATH", Old.c_str(), 1); }
  // A copy would put the old PATH back when it was destroyed, possibly while the original was
  // still meant to be in force.
  TFailingEncoderOnPath(const TFailingEncoderOnPath&) = delete;
  TFailingEncoderOnPath& operator=(const TFailingEncoderOnPath&) = delete;

 private:
  std::string Old;
};

// An encoder that takes every frame and fails only as it finishes the film: the
// run fails, and no film is left under the film's name.
TEST_F(BatchRunTest, AFilmItsEncoderFailsToFinishIsAnError) {
  // Needs a name: an unnamed temporary would restore the PATH at the end of this line, before the
  // run starts.
  const TFailingEncoderOnPath encoder;
  const std::string film = In("run.mp4");
  const TRunResult result = RunBatch({"--size", "40x40", "--steps", "4", "--film", film});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Err, "trevolin-batch: cannot write '" + film +
                            "': ffmpeg stopped: the film could not be finished\n");
  EXPECT_NE(result.Out.find("steps completed: 4\n"), std::string::npos) << result.Out;
  EXPECT_FALSE(std::filesystem::exists(film));
  // Stronger than the check above: a partial film under some other name would be found as well.
  EXPECT_TRUE(std::filesystem::is_empty(Folder));
}

TEST_F(BatchRunTest, APictureThatCannotBeWrittenFailsAfterTheSteps) {
  // The scratch folder itself is given as the picture's name. It exists, so the run starts, but a
  // folder cannot be written as a file.
  const TRunResult result = RunBatch({"--size", "40x40", "--steps", "3", "--png", Folder.string()});
  EXPECT_EQ(result.Status, 1);
  // The beginning alone is compared, leaving the reason open; the next check makes sure that it
  // still fits on one line.
  EXPECT_EQ(result.Err.rfind("trevolin-batch: cannot write '" + Folder.string() + "'", 0), 0u)
      << result.Err;
  EXPECT_EQ(Lines(result.Err).size(), 1u);
  EXPECT_NE(result.Out.find("steps completed: 3\n"), std::string::npos);
}

struct TSteeringCase {
  TSteering Mode;
  bool Roulette;  // the window's radio buttons the host answers for
  bool Hill;
};

class BatchSteeringTest : public ::testing::TestWithParam<TSteeringCase> {};

// Random steering is the window with neither button selected.
TEST_P(BatchSteeringTest, AnswersForTheWindowsRadioButtons) {
  TBatchParameters parameters;
  parameters.Mode = GetParam().Mode;
  // The host is built directly from the parameters, so neither parsing nor a run is involved.
  const TBatchHost host(parameters);
  EXPECT_EQ(host.rb_ruletteChecked(), GetParam().Roulette);
  EXPECT_EQ(host.rb_hillChecked(), GetParam().Hill);
}

INSTANTIATE_TEST_SUITE_P(Table, BatchSteeringTest,
                         ::testing::ValuesIn(std::vector<TSteeringCase>{
                             {TSteering::HillClimb, false, true},
                             {TSteering::Roulette, true, false},
                             {TSteering::Random, false, false},
                         }));

// A run's regime is told from its second half: the steps after step Steps / 2,
// rounded down, the middle step of an odd run among them.
struct TSecondHalf {
  // Becomes part of the test's name through the generator below, so it may hold letters, digits
  // and underscores but no blanks.
  const char* Name;
  int Steps;
  // Equals Steps / 2 + 1 in integer division: 99 gives 50, 100 and 101 give 51, 97 gives 49.
  int First;  // the first step of the second half
};

void PrintTo(const TSecondHalf& c, std::ostream* os) { *os << c.Name; }

class BatchRegimeTest : public test::TScratchTest,
                        public ::testing::WithParamInterface<TSecondHalf> {};

TEST_P(BatchRegimeTest, TellsTheRegimeFromTheSecondHalf) {
  const TSecondHalf& c = GetParam();
  const std::vector<std::string> args = With(kLively, {"--steps", std::to_string(c.Steps)});
  const TRunResult result = RunBatch(args);
  ASSERT_EQ(result.Status, 0) << result.Err;
  // The same world stepped beside it, its measures taken over steps First to Steps.
  TReferenceWorld reference(args);
  TMeasureRecorder recorder;
  for (int step = 1; step <= c.Steps; ++step) {
    reference.World.SimStep();
    recorder.CountStep(reference.World);
    // Comes after CountStep, so that step First - 1 is still counted before the interval begins.
    // For 99 steps it is called at step 49, and the sample covers steps 50 to 99.
    if (step == c.First - 1) recorder.StartInterval(reference.World.Cells);
  }
  const TMeasures settled = recorder.Sample(reference.World);
  // The 6 matches the --agents value in kLively; the two must change together.
  const std::optional<TRegime> regime = RegimeOf(settled, 6, false);
  // The length of the second half, both ends included: 99 - 50 + 1 = 50 steps, but 97 - 49 + 1 =
  // 49. A half below the limit must give no regime, neither here nor in the report.
  if (c.Steps - c.First + 1 < kTrappedLeastSteps) {
    EXPECT_FALSE(regime.has_value());
    EXPECT_EQ(result.Out.find("regime"), std::string::npos) << result.Out;
    return;
  }
  ASSERT_TRUE(regime.has_value());
  // The line breaks at both ends pin the report to a whole line of its own, so extra words before
  // or after it would fail the search.
  const std::string report = "\nregime over steps " + std::to_string(c.First) + " to " +
                             std::to_string(c.Steps) + ": " + RegimeName(regime) + "\n";
  EXPECT_NE(result.Out.find(report), std::string::npos) << result.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchRegimeTest,
    ::testing::Values(TSecondHalf{"OddStepsHalfJustLongEnough", 99, 50},
                      TSecondHalf{"OddSteps", 101, 51},
                      TSecondHalf{"EvenSteps", 100, 51},
                      TSecondHalf{"OddStepsHalfTooShort", 97, 49}),
    [](const ::testing::TestParamInfo<TSecondHalf>& info) { return info.param.Name; });

// The second argument of RunBatch switches the bar on or off, so the test does not depend on being
// run at a terminal.
TEST(BatchProgressTest, DrawsABarOnlyWhenAsked) {
  const std::vector<std::string> args = {"--size", "40x40", "--steps", "50"};
  const TRunResult shown = RunBatch(args, true);
  // The bar opens with a carriage return, which lets each drawing overwrite the one before on the
  // same line.
  EXPECT_EQ(shown.Err.rfind("\r[", 0), 0u);
  EXPECT_NE(shown.Err.find("] 100% 50/50"), std::string::npos) << shown.Err;
  // The closing line break keeps later output from landing on the finished bar.
  EXPECT_EQ(shown.Err.back(), '\n');
  EXPECT_EQ(RunBatch(args, false).Err, "");
}

}  // namespace
}  // namespace trevolin
