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
#include <map>
#include <set>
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

// Splits at each comma and knows no quoting. It starts with one empty field, so an empty line
// gives one field, "a,,b" gives three, and a trailing comma adds an empty last one. Empty fields
// must survive, because the tests find columns by position and check that failed runs leave
// blanks.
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

// Formats as the summary's statistics are expected to be written, so they can be compared as text:
// one third becomes 0.3333333333. The longest result, with sign, point and exponent, stays well
// under 32 characters.
std::string TenDigits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// The field of each row of a table under the column name of its header.
std::vector<std::map<std::string, std::string>> Table(const std::string& path) {
  // A missing or empty header line makes at(0) throw, which fails the test instead of giving an
  // empty table.
  const std::vector<std::string> lines = Lines(ReadFile(path));
  const std::vector<std::string> header = Fields(lines.at(0));
  std::vector<std::map<std::string, std::string>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = Fields(lines[i]);
    // A row of the wrong length is reported without stopping. The loop below then runs to the
    // shorter of the two lengths, so neither vector is read past its end.
    EXPECT_EQ(fields.size(), header.size()) << lines[i];
    std::map<std::string, std::string>& row = rows.emplace_back();
    for (std::size_t f = 0; f < std::min(fields.size(), header.size()); ++f) row[header[f]] = fields[f];
  }
  return rows;
}

// A small plan: two thresholds, two wiggles, two seeds.
const std::vector<std::string> kPlan = {"--size", "60x60", "--agents", "5", "--steps", "30",
                                        "--threshold", "90,157", "--wiggle", "0:20:20",
                                        "--seeds", "2", "--seed", "4"};

// Adds nothing to the scratch fixture but the suite's name. The tests build their paths with its
// In().
class SweepRunTest : public test::TScratchTest {};

// Runs the plan once as a sweep, then repeats each of its eight runs with the batch tool, using
// the parameters and seed read back from runs.csv. Pictures and CSVs must agree byte for byte; the
// row's counts and shares are worked out again from the batch run's per-step CSV.
TEST_F(SweepRunTest, EveryRunIsTheBatchRunOfItsParametersAndSeed) {
  const TRunResult sweep =
      RunSweep(With(kPlan, {"--per-step", "--every", "7", "--out", In("sweep"), "--jobs", "2"}));
  ASSERT_EQ(sweep.Status, 0) << sweep.Err;
  const std::vector<std::string> rows = Lines(ReadFile(In("sweep/runs.csv")));
  const std::vector<std::string> series = Lines(ReadFile(In("sweep/series.csv")));
  // The header and 2 thresholds x 2 wiggles x 2 seeds = 8 runs.
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0],
            "run,agents,cell-size,threshold,wiggle,mode,diffuse,noise,dscale,size,steps,seed,"
            "steps_completed,status,GlobalMin,GlobalMax,visited_cells,visited_fraction,"
            "random_turns,onto_visited,reuse_share,follow_share,own_share,distinct_cells,"
            "revisit_time,visits_gini,effective_cells,top_share,gyration_mean,gyration_least,"
            "displacement_mean,msd,trapped_agents,trail_cells,trail_groups,trail_largest,"
            "field_low,field_high,field_range,field_contrast,regime");
  for (int run = 0; run < 8; ++run) {
    const std::vector<std::string> row = Fields(rows[static_cast<std::size_t>(run) + 1]);
    // Stops here on a short row, because the fixed indices below reach far into it.
    ASSERT_EQ(row.size(), 41u);
    EXPECT_EQ(row[0], std::to_string(run));
    // Five zeros and one digit make the six-digit run number. This holds up to run 9, enough for
    // the eight runs here.
    const std::string name = "run-00000" + std::to_string(run);
    // Cell size, mode, diffusion, noise and distance scaling are not passed, so the comparison
    // also needs both programs to have the same defaults for them. The interval of 7 must match
    // the sweep's, or the series would be sampled at other steps.
    const TRunResult batch =
        RunBatch({"--size", row[9], "--agents", row[1], "--steps", row[10], "--threshold", row[3],
                  "--wiggle", row[4], "--seed", row[11], "--png", In(name + ".png"), "--csv",
                  In(name + ".csv"), "--every", "7", "--series", In(name + "-series.csv")});
    ASSERT_EQ(batch.Status, 0) << batch.Err;
    // Its rows of series.csv are the batch run's series, the run's number before each.
    std::string samples = Lines(ReadFile(In(name + "-series.csv")))[0] + "\n";
    for (const std::string& line : series) {
      // rfind with position 0 tests for a prefix. The comma belongs to it, so that only the whole
      // run number matches, and substr(2) drops one digit and that comma; a two-digit run number
      // would need a longer cut.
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
    // Columns 14 to 17 of the row, GlobalMin to visited_fraction, against columns 1 to 4 of the
    // last step's line. They are compared as text, so both files must also format the numbers
    // alike.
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
    // The share is per move: 5 agents x 30 steps = 150. Exact equality of doubles means that the
    // written text must read back to the very same value.
    EXPECT_EQ(std::stod(row[20]), static_cast<double>(ontoVisited) / (5 * 30));
    // The measures after those are of the run's second half, steps 16 to 30, too
    // short to tell a regime by, in the row as in the batch run's report.
    std::int64_t follows = 0;
    for (std::size_t i = 16; i < lines.size(); ++i) follows += std::stoll(Fields(lines[i])[7]);
    EXPECT_EQ(std::stod(row[21]), static_cast<double>(follows) / (5 * 15));
    EXPECT_EQ(row.back(), "");
    EXPECT_EQ(batch.Out.find("regime"), std::string::npos) << batch.Out;
  }
  // The seeds are innermost, the last option fastest.
  EXPECT_EQ(Fields(rows[3])[3] + "/" + Fields(rows[3])[4] + "/" + Fields(rows[3])[11], "90/20/4");
  // The run number is 4 x threshold index + 2 x wiggle index + seed index. Row 6 is run 5 = 4 + 0
  // + 1: the second threshold, 157, the first wiggle, 0, and the second seed, 5. Row 3 is run 2 in
  // the same way.
  EXPECT_EQ(Fields(rows[6])[3] + "/" + Fields(rows[6])[4] + "/" + Fields(rows[6])[11], "157/0/5");
}

// Makes the same sweep with one job and with two and compares the two folders' files as a whole,
// so an order of completion that leaked into a file would show.
TEST_F(SweepRunTest, OneAndTwoJobsWriteTheSameFiles) {
  const std::vector<std::string> plan = With(kPlan, {"--per-step", "--every", "7"});
  ASSERT_EQ(RunSweep(With(plan, {"--out", In("one"), "--jobs", "1"})).Status, 0);
  ASSERT_EQ(RunSweep(With(plan, {"--out", In("two"), "--jobs", "2"})).Status, 0);
  const auto one = SweepFiles(In("one"));
  // The terms add up to 34 files, in the order the message names them. The count keeps the
  // comparison below from passing on two folders that lack the same file.
  EXPECT_EQ(one.size(), 2u + 2 + 2 + 8 + 8 + 3 + 8 + 1)
      << "lock and plan, tables, sheet and heat map, pictures, per-step CSVs, the series' two tables and "
         "curves, records and manifest";
  EXPECT_EQ(one, SweepFiles(In("two")));
  // The list above does not name timings.csv, so it is checked separately and just for its length:
  // a header and a line for each of the eight runs.
  EXPECT_EQ(Lines(ReadFile(In("two/timings.csv"))).size(), 9u);
}

// Two diffusions by two scalings give four runs, the scaling changing fastest. Run 0 has usable
// values; run 1 has the negative scaling, run 2 the huge diffusion and run 3 both, which makes the
// three errors reported. The sweep itself must still end with status 0.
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
  // The expected fields from column 12 on: no completed step, the error text, four blank last-step
  // numbers, two zero counts and a blank reuse_share.
  std::vector<std::string> nothing = {"0", "Invalid floating point operation", "", "", "", "", "0", "0", ""};
  // Adds 19 empty strings for follow_share to field_contrast. With the regime that makes 9 + 19 +
  // 1 = 29 fields, the 41 columns less the first 12, so a new column in runs.csv needs a change
  // here.
  nothing.resize(nothing.size() + 19);
  nothing.push_back("failed");
  EXPECT_EQ(std::vector<std::string>(failed.begin() + 12, failed.end()), nothing);
  // Run 2 gets through its first step and overflows in the second, so it counts one completed
  // step, unlike run 1.
  EXPECT_EQ(Fields(rows[3])[12], "1");
  EXPECT_EQ(Fields(rows[3])[13], "Floating point overflow");
  for (int run = 0; run < 4; ++run) {
    // Failed runs are included: even a run that stopped in its first step leaves a picture.
    EXPECT_TRUE(std::filesystem::exists(In("sweep/pictures/run-00000" + std::to_string(run) + ".png")));
  }
  const auto summary = Table(In("sweep/summary.csv"));
  ASSERT_EQ(summary.size(), 4u);
  EXPECT_EQ(summary[0].at("seeds_run"), "1");
  EXPECT_EQ(summary[0].at("seeds_completed"), "1");
  // With one seed the mean is that run's own value, so the two texts must agree.
  EXPECT_EQ(summary[0].at("visited_fraction_mean"), Fields(rows[1])[17]);
  EXPECT_EQ(summary[1].at("seeds_run"), "1");
  EXPECT_EQ(summary[1].at("seeds_completed"), "0");
  EXPECT_EQ(summary[1].at("runs_failed"), "1");
  // Without a completed run the statistics are blank, not zero, which would read as a measurement.
  // The columns are recognised by their suffixes, so new measures are covered without a change
  // here.
  for (const auto& [column, field] : summary[1]) {
    if (column.find("_mean") != std::string::npos || column.find("_sd") != std::string::npos ||
        column.find("_min") != std::string::npos || column.find("_max") != std::string::npos) {
      EXPECT_EQ(field, "") << column;
    }
  }
}

// The parameter is the name of a measure's column in runs.csv; the summary's columns are that name
// with _mean, _sd, _min and _max added.
class SweepSummaryTest : public test::TScratchTest, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Measures, SweepSummaryTest,
                         ::testing::Values("visited_fraction", "reuse_share", "follow_share", "top_share",
                                           "trapped_agents", "trail_largest"));

// Works out the statistics of three seeds from runs.csv and compares them with the single row of
// summary.csv.
TEST_P(SweepSummaryTest, TheSummaryGivesMeanSpreadAndRangeOverTheSeeds) {
  const std::string name = GetParam();
  // Long enough for the second half's measures; the seeds chosen for values that differ.
  ASSERT_EQ(RunSweep({"--size", "40x40", "--steps", "100", "--seeds", "3", "--out", In("sweep")}).Status, 0);
  const auto runs = Table(In("sweep/runs.csv"));
  ASSERT_EQ(runs.size(), 3u);
  std::vector<double> values;
  // stod throws on a blank field, so the sweep has to be long enough for each run to have the
  // measure.
  for (const auto& run : runs) values.push_back(std::stod(run.at(name)));
  const double mean = (values[0] + values[1] + values[2]) / 3;
  double squares = 0;
  for (const double v : values) squares += (v - mean) * (v - mean);
  const auto summary = Table(In("sweep/summary.csv"));
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].at("seeds_run"), "3");
  EXPECT_EQ(summary[0].at("seeds_completed"), "3");
  // The statistics with 10 significant digits, the runs' own values exactly.
  EXPECT_EQ(summary[0].at(name + "_mean"), TenDigits(mean));
  // Divides by 2, one less than the number of seeds: the sample standard deviation. Values 1, 2
  // and 3 would have mean 2, squares 2 and deviation 1.
  EXPECT_EQ(summary[0].at(name + "_sd"), TenDigits(std::sqrt(squares / 2)));
  // Smallest and largest are compared as numbers without tolerance, since they are values of
  // single runs and not rounded like the mean.
  EXPECT_EQ(std::stod(summary[0].at(name + "_min")), *std::min_element(values.begin(), values.end()));
  EXPECT_EQ(std::stod(summary[0].at(name + "_max")), *std::max_element(values.begin(), values.end()));
}

// Each combination counts its runs in every regime, failed ones too.
TEST_F(SweepRunTest, TheSummaryCountsTheRunsOfEachRegime) {
  ASSERT_EQ(RunSweep({"--size", "40x40", "--steps", "100", "--threshold", "0,90", "--dscale", "0.1,-1",
                      "--seeds", "3", "--out", In("sweep")})
                .Status,
            0);
  const auto runs = Table(In("sweep/runs.csv"));
  const auto summary = Table(In("sweep/summary.csv"));
  ASSERT_EQ(summary.size(), 4u);
  std::set<std::string> seen;
  for (std::size_t combination = 0; combination < summary.size(); ++combination) {
    std::map<std::string, int> counts;
    // Seeds are innermost, so combination c owns rows 3c to 3c + 2: combination 1 has rows 3, 4
    // and 5.
    for (std::size_t seed = 0; seed < 3; ++seed) ++counts[runs.at(combination * 3 + seed).at("regime")];
    for (const char* regime : {"trapped", "trails", "spread", "failed"}) {
      // Reading counts for a regime that did not occur inserts a zero, so the summary must write
      // "0" there, not a blank.
      EXPECT_EQ(summary[combination].at(std::string("runs_") + regime), std::to_string(counts[regime]))
          << "combination " << combination << ", " << regime;
      if (counts[regime] > 0) seen.insert(regime);
    }
  }
  // The counts tell regimes apart: more than one of them among the runs.
  EXPECT_GE(seen.size(), 2u);
  // A set's count is 0 or 1: this asks whether any run failed, not how many did.
  EXPECT_EQ(seen.count("failed"), 1u);
}

// Sweeps once over threshold and wiggle and once over threshold alone. The sheets are checked by
// size, against layouts built from the axes and caption expected of each.
TEST_F(SweepRunTest, WritesTheSheetAndWithTwoVariedParametersTheHeatMap) {
  const std::vector<std::string> plan = {"--size", "40x40", "--steps", "10", "--threshold", "90,157"};
  ASSERT_EQ(RunSweep(With(plan, {"--wiggle", "0,20", "--out", In("two")})).Status, 0);
  ASSERT_EQ(RunSweep(With(plan, {"--out", In("one")})).Status, 0);
  const TSweepAxis threshold{"threshold", {"90", "157"}};
  const TSweepAxis wiggle{"wiggle", {"0", "20"}};
  // The caption lists the parameters that are not varied. Wiggle is therefore absent here and
  // appears as "wiggle 0" in the caption of the one-parameter sweep below.
  const std::string fixed = "agents 10, cell-size 4, mode hill, diffuse 0.04, noise 4, dscale 0.1, "
                            "size 40x40, steps 10; seed 1";
  EXPECT_EQ(QImage(QString::fromStdString(In("two/sheet.png"))).size(),
            TContactSheet({threshold, wiggle}, 0, fixed).Size());
  EXPECT_EQ(QImage(QString::fromStdString(In("one/sheet.png"))).size(),
            TContactSheet({threshold}, 0, "agents 10, cell-size 4, wiggle 0, mode hill, diffuse 0.04, "
                                          "noise 4, dscale 0.1, size 40x40, steps 10; seed 1")
                .Size());
  EXPECT_TRUE(std::filesystem::exists(In("two/heatmap.png")));
  // A heat map needs two axes, so the sweep over one parameter must not leave one.
  EXPECT_FALSE(std::filesystem::exists(In("one/heatmap.png")));
}

// The heat map of each kind of --heat: a regime's share of the runs, a share's
// mean, a count's mean, each named in the title.
struct THeatCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold just
  // letters, digits and underscores.
  const char* Name;
  std::vector<std::string> Heat;  // the option, none for the default
  // Drawn into the expected picture, so a change of wording in the program has to be repeated
  // here.
  const char* Title;
  const char* Column;  // of runs.csv
  bool Regime;         // the share of the runs whose column holds Regime
  // Drawn like the title. It speaks of runs with a regime for a regime's share and of completed
  // runs for a mean.
  const char* Note;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the struct's bytes.
void PrintTo(const THeatCase& c, std::ostream* out) { *out << c.Name; }

class SweepHeatTest : public test::TScratchTest, public ::testing::WithParamInterface<THeatCase> {};

INSTANTIATE_TEST_SUITE_P(
    Measures, SweepHeatTest,
    ::testing::ValuesIn(std::vector<THeatCase>{
        {"TrailsByDefault", {}, "share of runs in the trails regime", "regime", true,
         "Each cell pools 1 seed: the share of 1 run with a regime"},
        {"Trapped", {"--heat", "trapped"}, "share of runs in the trapped regime", "regime", true,
         "Each cell pools 1 seed: the share of 1 run with a regime"},
        {"AShare", {"--heat", "follow_share"}, "mean follow_share over the run's second half (share of moves)",
         "follow_share", false, "Each cell pools 1 seed: the mean of 1 completed run"},
        {"ACount", {"--heat", "trapped_agents"}, "mean trapped_agents over the run's second half (agents)",
         "trapped_agents", false, "Each cell pools 1 seed: the mean of 1 completed run"},
        {"TheVisitedFraction", {"--heat", "visited_fraction"},
         "mean visited_fraction at the last completed step (share of cells)", "visited_fraction", false,
         "Each cell pools 1 seed: the mean of 1 completed run"},
    }),
    [](const ::testing::TestParamInfo<THeatCase>& info) { return std::string(info.param.Name); });

// Rebuilds the heat map from runs.csv with the library's own MakeHeatMap and compares it with the
// file the sweep wrote. This checks which values, title, scale and note the sweep chose, not the
// drawing itself.
TEST_P(SweepHeatTest, ShowsTheChosenMeasureUnderItsNameOnItsScale) {
  const THeatCase& c = GetParam();
  // Long enough for the second half to tell a regime.
  const std::vector<std::string> plan = {"--size", "40x40", "--steps", "100", "--threshold", "90,157",
                                         "--wiggle", "0,20", "--out", In("sweep")};
  ASSERT_EQ(RunSweep(With(plan, c.Heat)).Status, 0);
  const std::vector<std::string> rows = Lines(ReadFile(In("sweep/runs.csv")));
  const std::vector<std::string> header = Fields(rows[0]);
  // An unknown column gives header.size(), which the assertion below catches before it is used as
  // an index.
  const auto column = static_cast<std::size_t>(std::find(header.begin(), header.end(), c.Column) - header.begin());
  ASSERT_LT(column, header.size()) << c.Column;
  // One run a cell: the means are the runs' own numbers.
  THeatMeasure measure{c.Title, c.Regime || std::string(c.Column) != "trapped_agents", {}};
  // The values are gathered in the order of the runs, threshold outside and wiggle inside, the
  // order in which the two axes are handed to MakeHeatMap.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::string field = Fields(rows[i])[column];
    // A blank would make stod throw, or pass for a run outside the chosen regime.
    ASSERT_FALSE(field.empty()) << rows[i];
    if (c.Regime) {
      // One run per cell makes the share 1 or 0. The regime looked for is the last word of the
      // option, such as "trapped", or "trails" when no option is given.
      measure.Values.push_back(field == (c.Heat.empty() ? "trails" : c.Heat.back()) ? 1.0 : 0.0);
    } else {
      measure.Values.push_back(std::stod(field));
    }
  }
  const QImage heatMap(QString::fromStdString(In("sweep/heatmap.png")));
  ASSERT_FALSE(heatMap.isNull());
  // The same picture, pixel for pixel, as drawn from those values, the title and
  // the note that says what a cell pools.
  EXPECT_EQ(heatMap.convertToFormat(QImage::Format_RGB32),
            MakeHeatMap({"threshold", {"90", "157"}}, {"wiggle", {"0", "20"}}, measure, c.Note));
}

TEST_F(SweepRunTest, RefusesAHeatMeasureNotInTheListNamingTheChoices) {
  const TRunResult refused = RunSweep({"--heat", "reuse", "--out", In("sweep")});
  EXPECT_EQ(refused.Status, 2);
  EXPECT_EQ(refused.Err,
            "trevolin-sweep: --heat: 'reuse' is none of trapped, trails, spread, failed, visited_fraction, "
            "reuse_share, follow_share, own_share, distinct_cells, revisit_time, visits_gini, "
            "effective_cells, top_share, gyration_mean, gyration_least, displacement_mean, msd, "
            "trapped_agents, trail_cells, trail_groups, trail_largest, field_low, field_high, "
            "field_range, field_contrast (see --help)\n");
  // The refusal must come before the output folder is made.
  EXPECT_FALSE(std::filesystem::exists(In("sweep")));
}

// Compares the pictures of visits in the sweep's folder with those the batch program writes, then
// draws the expected sheet from them and compares it with sheet.png pixel by pixel.
TEST_F(SweepRunTest, TheVisitsSheetShowsThePicturesOfTheVisitsTheRunsWrite) {
  const std::vector<std::string> plan = {"--size", "40x40", "--steps", "30", "--threshold", "90,157"};
  ASSERT_EQ(RunSweep(With(plan, {"--sheet", "visits", "--out", In("visits")})).Status, 0);
  ASSERT_EQ(RunSweep(With(plan, {"--sheet", "field", "--out", In("field")})).Status, 0);
  const std::string manifest = ReadFile(In("visits/manifest.csv"));
  std::vector<TSheetEntry> entries;
  for (const std::string threshold : {"90", "157"}) {
    // The number of entries so far is the run's number, 0 and then 1, so the name has to be built
    // before this run's entry is added.
    const std::string name = "run-00000" + std::to_string(entries.size()) + ".png";
    ASSERT_EQ(RunBatch({"--size", "40x40", "--steps", "30", "--threshold", threshold, "--seed",
                        "1", "--visits-png", In(name)})
                  .Status,
              0);
    EXPECT_EQ(ReadFile(In("visits/visits/" + name)), ReadFile(In(name))) << name;
    // The newline before and the comma after make the name match a whole first field of a manifest
    // line, not part of another path.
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

// One of the two runs fails by its negative scaling, so that both the bar and the final report
// have a failure to count.
TEST_F(SweepRunTest, DrawsAProgressBarOnlyWhenAskedAndReportsAtTheEnd) {
  const std::vector<std::string> plan = {"--size", "40x40", "--steps", "5", "--dscale", "0.1,-1"};
  const TRunResult shown = RunSweep(With(plan, {"--out", In("shown")}), true);
  // The carriage return lets each bar overwrite the one before it on the same terminal line.
  EXPECT_EQ(shown.Err.rfind("\r[", 0), 0u) << shown.Err;
  EXPECT_NE(shown.Err.find("] 100% 2/2 runs, 1 failed, 0:00 left"), std::string::npos) << shown.Err;
  const TRunResult quiet = RunSweep(With(plan, {"--out", In("quiet")}), false);
  // Without the bar a failed run leaves standard error empty; it is counted in the report on
  // standard output.
  EXPECT_EQ(quiet.Err, "");
  const std::vector<std::string> report = Lines(quiet.Out);
  ASSERT_EQ(report.size(), 5u) << quiet.Out;
  EXPECT_EQ(report[0], "runs: 2");
  EXPECT_EQ(report[1], "stopped with an error: 1");
  // The times differ from run to run, so just the beginning of this line and the next is checked.
  EXPECT_EQ(report[2].rfind("wall time: ", 0), 0u);
  EXPECT_EQ(report[3].rfind("runs per second: ", 0), 0u);
  EXPECT_EQ(report[4], "folder: " + In("quiet"));
}

TEST_F(SweepRunTest, AFolderWithASweepIsOnlyResumedWithItsOwnPlan) {
  ASSERT_EQ(RunSweep(With(kPlan, {"--out", In("sweep")})).Status, 0);
  // Taken before the two refusals and compared after the resume, so it shows that none of the
  // three attempts altered these files.
  const auto files = SweepFiles(In("sweep"));
  const TRunResult again = RunSweep(With(kPlan, {"--out", In("sweep")}));
  EXPECT_EQ(again.Status, 2);
  EXPECT_EQ(again.Err, "trevolin-sweep: --out: '" + In("sweep") +
                           "' holds a sweep already; --resume it or choose another folder (see --help)\n");
  // The finished sweep used the default noise of 4. Replacing it by 5 is not the same as adding 5
  // to the list, so it is refused.
  const TRunResult other = RunSweep(With(kPlan, {"--noise", "5", "--out", In("sweep"), "--resume"}));
  EXPECT_EQ(other.Status, 2);
  EXPECT_EQ(other.Err, "trevolin-sweep: --resume: '" + In("sweep") +
                           "' holds --noise 4, this plan --noise 5: a sweep grows only by added values and "
                           "seeds (see --help)\n");
  // Resuming a complete sweep runs nothing and changes nothing.
  const TRunResult resumed = RunSweep(With(kPlan, {"--out", In("sweep"), "--resume"}));
  EXPECT_EQ(resumed.Status, 0) << resumed.Err;
  EXPECT_EQ(resumed.Out.rfind("runs: 0\n", 0), 0u) << resumed.Out;
  EXPECT_EQ(SweepFiles(In("sweep")), files);
}

// Two shards of one plan and a third of a plan with another noise are merged. The merge must name
// both the missing runs and the folder that does not fit.
TEST_F(SweepRunTest, AMergeOfShardsOfAnotherPlanWritesNothing) {
  for (const char* shard : {"0/3", "1/3"}) {
    // The shard's first character names its folder, s0 or s1. Shard i of 3 holds the runs whose
    // number leaves remainder i: 0, 3, 6 and 1, 4, 7.
    ASSERT_EQ(RunSweep(With(kPlan, {"--shard", shard, "--out", In(std::string("s") + shard[0])})).Status, 0);
  }
  ASSERT_EQ(RunSweep(With(kPlan, {"--noise", "5", "--shard", "2/3", "--out", In("other")})).Status, 0);
  // The expected list follows from the grown plan. Noise 4 keeps runs 0 to 7, of which 2 and 5 are
  // missing; noise 5 gets 8 to 15, where the third shard's runs 2 and 5 become 10 and 13. That
  // leaves 8, 9, 11, 12, 14 and 15 missing too.
  const TRunResult other = RunSweep({"merge", "--out", In("merged"), In("s0"), In("s1"), In("other")});
  EXPECT_EQ(other.Status, 1);
  // Its runs would grow the plan by another noise, but the others' runs of it are missing.
  EXPECT_EQ(other.Err, "trevolin-sweep: 8 runs missing: 2 5 8 9 11 12 14 15\ntrevolin-sweep: '" + In("other") +
                           "' holds another plan than '" + In("s0") + "', which the two grow to 16 runs\n");
  EXPECT_FALSE(std::filesystem::exists(In("merged")));
}

}  // namespace
}  // namespace trevolin
