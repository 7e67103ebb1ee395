// trevolin-sweep's runs, in-process: each run is trevolin-batch's, its row holds
// that run's numbers, the files do not depend on --jobs, a run that stops with an
// error is a result, the sheet and the heat map are written, and folders of other
// sweeps and faulty shards are refused.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "SweepPictures.h"

namespace trevolin {
namespace {

using test::SweepFiles;
using test::Lines;
using test::ReadFile;
using test::RunBatch;
using test::RunSweep;
using test::With;
using test::TRunResult;

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string TenDigits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// A small plan: two thresholds, two wiggles, two seeds.
const std::vector<std::string> kPlan = {"--size", "60x60", "--agents", "5", "--steps", "30",
                                        "--threshold", "90,157", "--wiggle", "0:20:20",
                                        "--seeds", "2", "--seed", "4"};

class SweepRunTest : public test::TScratchTest {};

TEST_F(SweepRunTest, EveryRunIsTheBatchRunOfItsParametersAndSeed) {
  const TRunResult sweep =
      RunSweep(With(kPlan, {"--per-step", "--every", "7", "--out", In("sweep"), "--jobs", "2"}));
  ASSERT_EQ(sweep.Status, 0) << sweep.Err;
  const std::vector<std::string> rows = Lines(ReadFile(In("sweep/runs.csv")));
  const std::vector<std::string> series = Lines(ReadFile(In("sweep/series.csv")));
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0],
            "run,agents,cell-size,threshold,wiggle,mode,diffuse,noise,dscale,size,steps,seed,"
            "steps_completed,status,GlobalMin,GlobalMax,visited_cells,visited_fraction,"
            "random_turns,onto_visited,reuse_share");
  for (int run = 0; run < 8; ++run) {
    const std::vector<std::string> row = Fields(rows[static_cast<std::size_t>(run) + 1]);
    ASSERT_EQ(row.size(), 21u);
    EXPECT_EQ(row[0], std::to_string(run));
    const std::string name = "run-00000" + std::to_string(run);
    const TRunResult batch =
        RunBatch({"--size", row[9], "--agents", row[1], "--steps", row[10], "--threshold", row[3],
                  "--wiggle", row[4], "--seed", row[11], "--png", In(name + ".png"), "--csv",
                  In(name + ".csv"), "--every", "7", "--series", In(name + "-series.csv")});
    ASSERT_EQ(batch.Status, 0) << batch.Err;
    // Its rows of series.csv are the batch run's series, the run's number before each.
    std::string samples = Lines(ReadFile(In(name + "-series.csv")))[0] + "\n";
    for (const std::string& line : series) {
      if (line.rfind(std::to_string(run) + ",", 0) == 0) samples += line.substr(2) + "\n";
    }
    EXPECT_EQ(samples, ReadFile(In(name + "-series.csv"))) << run;
    EXPECT_EQ(ReadFile(In("sweep/pictures/" + name + ".png")), ReadFile(In(name + ".png"))) << run;
    const std::string steps = ReadFile(In(name + ".csv"));
    EXPECT_EQ(ReadFile(In("sweep/runs/" + name + ".csv")), steps) << run;

    // The row holds the last step's numbers and the whole run's counts.
    const std::vector<std::string> lines = Lines(steps);
    const std::vector<std::string> last = Fields(lines.back());
    EXPECT_EQ(row[12], "30");
    EXPECT_EQ(row[13], "ok");
    EXPECT_EQ(std::vector<std::string>(row.begin() + 14, row.begin() + 18),
              std::vector<std::string>(last.begin() + 1, last.begin() + 5));
    std::int64_t randomTurns = 0;
    std::int64_t ontoVisited = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      randomTurns += std::stoll(Fields(lines[i])[5]);
      ontoVisited += std::stoll(Fields(lines[i])[6]);
    }
    EXPECT_EQ(row[18], std::to_string(randomTurns));
    EXPECT_EQ(row[19], std::to_string(ontoVisited));
    EXPECT_EQ(std::stod(row[20]), static_cast<double>(ontoVisited) / (5 * 30));
  }
  // The seeds are innermost, the last option fastest.
  EXPECT_EQ(Fields(rows[3])[3] + "/" + Fields(rows[3])[4] + "/" + Fields(rows[3])[11], "90/20/4");
  EXPECT_EQ(Fields(rows[6])[3] + "/" + Fields(rows[6])[4] + "/" + Fields(rows[6])[11], "157/0/5");
}

TEST_F(SweepRunTest, OneAndTwoJobsWriteTheSameFiles) {
  const std::vector<std::string> plan = With(kPlan, {"--per-step", "--every", "7"});
  ASSERT_EQ(RunSweep(With(plan, {"--out", In("one"), "--jobs", "1"})).Status, 0);
  ASSERT_EQ(RunSweep(With(plan, {"--out", In("two"), "--jobs", "2"})).Status, 0);
  const auto one = SweepFiles(In("one"));
  EXPECT_EQ(one.size(), 2u + 2 + 2 + 8 + 8 + 3 + 8 + 1)
      << "lock and plan, tables, sheet and heat map, pictures, per-step CSVs, the series' two tables and "
         "curves, records and manifest";
  EXPECT_EQ(one, SweepFiles(In("two")));
  EXPECT_EQ(Lines(ReadFile(In("two/timings.csv"))).size(), 9u);
}

TEST_F(SweepRunTest, ARunThatStopsWithAnErrorGetsItsRowAndTheSweepGoesOn) {
  const TRunResult result = RunSweep({"--size", "40x40", "--steps", "5", "--diffuse", "0.04,1e308",
                                      "--dscale", "0.1,-1", "--out", In("sweep")});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_NE(result.Out.find("runs: 4\nstopped with an error: 3\n"), std::string::npos) << result.Out;
  const std::vector<std::string> rows = Lines(ReadFile(In("sweep/runs.csv")));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(Fields(rows[1])[13], "ok");
  // Negative scaling fails in the first step: nothing completed, nothing measured.
  const std::vector<std::string> failed = Fields(rows[2]);
  EXPECT_EQ(std::vector<std::string>(failed.begin() + 12, failed.end()),
            (std::vector<std::string>{"0", "Invalid floating point operation", "", "", "", "", "0", "0", ""}));
  EXPECT_EQ(Fields(rows[3])[12], "1");
  EXPECT_EQ(Fields(rows[3])[13], "Floating point overflow");
  for (int run = 0; run < 4; ++run) {
    EXPECT_TRUE(std::filesystem::exists(In("sweep/pictures/run-00000" + std::to_string(run) + ".png")));
  }
  const std::vector<std::string> summary = Lines(ReadFile(In("sweep/summary.csv")));
  ASSERT_EQ(summary.size(), 5u);
  const std::vector<std::string> completed = Fields(summary[1]);
  EXPECT_EQ(std::vector<std::string>(completed.begin() + 10, completed.begin() + 13),
            (std::vector<std::string>{"1", "1", Fields(rows[1])[17]}));
  const std::vector<std::string> none = Fields(summary[2]);
  EXPECT_EQ(std::vector<std::string>(none.begin() + 10, none.end()),
            (std::vector<std::string>{"1", "0", "", "", "", "", "", "", "", ""}));
}

TEST_F(SweepRunTest, TheSummaryGivesMeanSpreadAndRangeOverTheSeeds) {
  ASSERT_EQ(RunSweep({"--size", "40x40", "--steps", "20", "--seeds", "3", "--out", In("sweep")}).Status, 0);
  const std::vector<std::string> rows = Lines(ReadFile(In("sweep/runs.csv")));
  ASSERT_EQ(rows.size(), 4u);
  std::vector<double> visited;
  for (std::size_t i = 1; i < 4; ++i) visited.push_back(std::stod(Fields(rows[i])[17]));
  const double mean = (visited[0] + visited[1] + visited[2]) / 3;
  double squares = 0;
  for (const double v : visited) squares += (v - mean) * (v - mean);
  const std::vector<std::string> summary = Fields(Lines(ReadFile(In("sweep/summary.csv")))[1]);
  EXPECT_EQ(summary[10], "3");
  EXPECT_EQ(summary[11], "3");
  // The statistics with 10 significant digits, the runs' own values exactly.
  EXPECT_EQ(summary[12], TenDigits(mean));
  EXPECT_EQ(summary[13], TenDigits(std::sqrt(squares / 2)));
  EXPECT_EQ(std::stod(summary[14]), *std::min_element(visited.begin(), visited.end()));
  EXPECT_EQ(std::stod(summary[15]), *std::max_element(visited.begin(), visited.end()));
}

TEST_F(SweepRunTest, WritesTheSheetAndWithTwoVariedParametersTheHeatMap) {
  const std::vector<std::string> plan = {"--size", "40x40", "--steps", "10", "--threshold", "90,157"};
  ASSERT_EQ(RunSweep(With(plan, {"--wiggle", "0,20", "--out", In("two")})).Status, 0);
  ASSERT_EQ(RunSweep(With(plan, {"--out", In("one")})).Status, 0);
  const TSweepAxis threshold{"threshold", {"90", "157"}};
  const TSweepAxis wiggle{"wiggle", {"0", "20"}};
  const std::string fixed = "agents 10, cell-size 4, mode hill, diffuse 0.04, noise 4, dscale 0.1, "
                            "size 40x40, steps 10; seed 1";
  EXPECT_EQ(QImage(QString::fromStdString(In("two/sheet.png"))).size(),
            TContactSheet({threshold, wiggle}, 0, fixed).Size());
  EXPECT_EQ(QImage(QString::fromStdString(In("one/sheet.png"))).size(),
            TContactSheet({threshold}, 0, "agents 10, cell-size 4, wiggle 0, mode hill, diffuse 0.04, "
                                          "noise 4, dscale 0.1, size 40x40, steps 10; seed 1")
                .Size());
  // One run a cell: the means are the runs' own numbers.
  std::vector<std::optional<double>> visited;
  std::vector<std::optional<double>> reuse;
  const std::vector<std::string> rows = Lines(ReadFile(In("two/runs.csv")));
  for (std::size_t i = 1; i < rows.size(); ++i) {
    visited.push_back(std::stod(Fields(rows[i])[17]));
    reuse.push_back(std::stod(Fields(rows[i])[20]));
  }
  const QImage heatMap(QString::fromStdString(In("two/heatmap.png")));
  EXPECT_FALSE(heatMap.isNull());
  // The same picture, pixel for pixel, as drawn from those means and the note
  // that says what a cell pools.
  EXPECT_EQ(heatMap.convertToFormat(QImage::Format_RGB32),
            MakeHeatMap(threshold, wiggle, visited, reuse,
                        "Each cell pools 1 seed: the mean of 1 completed run"));
  EXPECT_FALSE(std::filesystem::exists(In("one/heatmap.png")));
}

TEST_F(SweepRunTest, TheVisitsSheetShowsThePicturesOfTheVisitsTheRunsWrite) {
  const std::vector<std::string> plan = {"--size", "40x40", "--steps", "30", "--threshold", "90,157"};
  ASSERT_EQ(RunSweep(With(plan, {"--sheet", "visits", "--out", In("visits")})).Status, 0);
  ASSERT_EQ(RunSweep(With(plan, {"--sheet", "field", "--out", In("field")})).Status, 0);
  const std::string manifest = ReadFile(In("visits/manifest.csv"));
  std::vector<TSheetEntry> entries;
  for (const std::string threshold : {"90", "157"}) {
    const std::string name = "run-00000" + std::to_string(entries.size()) + ".png";
    ASSERT_EQ(RunBatch({"--size", "40x40", "--steps", "30", "--threshold", threshold, "--seed",
                        "1", "--visits-png", In(name)})
                  .Status,
              0);
    EXPECT_EQ(ReadFile(In("visits/visits/" + name)), ReadFile(In(name))) << name;
    EXPECT_NE(manifest.find("\nvisits/" + name + ","), std::string::npos) << name;
    // The field pictures stay, as the default sheet shows them.
    EXPECT_EQ(ReadFile(In("visits/pictures/" + name)), ReadFile(In("field/pictures/" + name)));
    entries.push_back({In("visits/visits/" + name), "ok"});
  }
  const std::string fixed = "agents 10, cell-size 4, wiggle 0, mode hill, diffuse 0.04, noise 4, "
                            "dscale 0.1, size 40x40, steps 30; seed 1";
  const QImage sheet = MakeContactSheet({{{"threshold", {"90", "157"}}}, entries, fixed}, 0);
  EXPECT_EQ(QImage(QString::fromStdString(In("visits/sheet.png"))).convertToFormat(QImage::Format_RGB32),
            sheet.convertToFormat(QImage::Format_RGB32));
  EXPECT_NE(ReadFile(In("visits/sheet.png")), ReadFile(In("field/sheet.png")));
  EXPECT_FALSE(std::filesystem::exists(In("field/visits")));
  // --sheet field is the default: the same plan as leaving it out.
  ASSERT_EQ(RunSweep(With(plan, {"--out", In("field"), "--resume"})).Status, 0);
}

TEST_F(SweepRunTest, DrawsAProgressBarOnlyWhenAskedAndReportsAtTheEnd) {
  const std::vector<std::string> plan = {"--size", "40x40", "--steps", "5", "--dscale", "0.1,-1"};
  const TRunResult shown = RunSweep(With(plan, {"--out", In("shown")}), true);
  EXPECT_EQ(shown.Err.rfind("\r[", 0), 0u) << shown.Err;
  EXPECT_NE(shown.Err.find("] 100% 2/2 runs, 1 failed, 0:00 left"), std::string::npos) << shown.Err;
  const TRunResult quiet = RunSweep(With(plan, {"--out", In("quiet")}), false);
  EXPECT_EQ(quiet.Err, "");
  const std::vector<std::string> report = Lines(quiet.Out);
  ASSERT_EQ(report.size(), 5u) << quiet.Out;
  EXPECT_EQ(report[0], "runs: 2");
  EXPECT_EQ(report[1], "stopped with an error: 1");
  EXPECT_EQ(report[2].rfind("wall time: ", 0), 0u);
  EXPECT_EQ(report[3].rfind("runs per second: ", 0), 0u);
  EXPECT_EQ(report[4], "folder: " + In("quiet"));
}

TEST_F(SweepRunTest, AFolderWithASweepIsOnlyResumedWithItsOwnPlan) {
  ASSERT_EQ(RunSweep(With(kPlan, {"--out", In("sweep")})).Status, 0);
  const auto files = SweepFiles(In("sweep"));
  const TRunResult again = RunSweep(With(kPlan, {"--out", In("sweep")}));
  EXPECT_EQ(again.Status, 2);
  EXPECT_EQ(again.Err, "trevolin-sweep: --out: '" + In("sweep") +
                           "' holds a sweep already; --resume it or choose another folder (see --help)\n");
  const TRunResult other = RunSweep(With(kPlan, {"--noise", "5", "--out", In("sweep"), "--resume"}));
  EXPECT_EQ(other.Status, 2);
  EXPECT_EQ(other.Err, "trevolin-sweep: --resume: '" + In("sweep") + "' holds another plan (see --help)\n");
  // Resuming a complete sweep runs nothing and changes nothing.
  const TRunResult resumed = RunSweep(With(kPlan, {"--out", In("sweep"), "--resume"}));
  EXPECT_EQ(resumed.Status, 0) << resumed.Err;
  EXPECT_EQ(resumed.Out.rfind("runs: 0\n", 0), 0u) << resumed.Out;
  EXPECT_EQ(SweepFiles(In("sweep")), files);
}

TEST_F(SweepRunTest, AMergeOfShardsOfAnotherPlanWritesNothing) {
  for (const char* shard : {"0/3", "1/3"}) {
    ASSERT_EQ(RunSweep(With(kPlan, {"--shard", shard, "--out", In(std::string("s") + shard[0])})).Status, 0);
  }
  ASSERT_EQ(RunSweep(With(kPlan, {"--noise", "5", "--shard", "2/3", "--out", In("other")})).Status, 0);
  const TRunResult other = RunSweep({"merge", "--out", In("merged"), In("s0"), In("s1"), In("other")});
  EXPECT_EQ(other.Status, 1);
  EXPECT_EQ(other.Err, "trevolin-sweep: '" + In("other") + "' holds another plan than '" + In("s0") + "'\n");
  EXPECT_FALSE(std::filesystem::exists(In("merged")));
}

}  // namespace
}  // namespace trevolin
