/*
 * Turns the command line into a TSweepOptions and compares, grows and prints such plans. The
 * option tables drive it: PlanOptions holds what is recorded as plan lines, Options adds what
 * concerns only this invocation, and parsing, the plan lines and the help text all read from them.
 * ParseSweepOptions applies the arguments, fills in defaults, checks the size and then records the
 * lines. GrowthFault tells whether one plan contains another, while UnitedPlan builds the larger
 * plan as lines and sends them through the same parser, so a grown plan meets the same checks as a
 * typed one.
 */
#include "SweepOptions.h"

#include <algorithm>
#include <set>
#include <thread>

#include "BatchOptions.h"
#include "SweepHeat.h"
#include "ValueList.h"

namespace trevolin {

namespace {

using TSweepOption = TOptionOf<TSweepOptions>;

constexpr std::int32_t kMaxJobs = 1024;
// The help text of --thumb spells out both thumbnail limits as 16..1024, so a change here needs
// the same change there.
constexpr std::int32_t kMinThumb = 16;
constexpr std::int32_t kMaxThumb = 1024;

// K/N with 0 <= K < N.
void Shard(const std::string& text, TSweepOptions& options) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) throw EBadOption("--shard: '" + text + "' is not K/N");
  // The count is read first because it bounds the index: for 3/8 the count is 8, and the index may
  // then be 0 to 7.
  options.ShardCount = WholeNumber("--shard", text.substr(slash + 1), 1, kMaxRuns);
  options.ShardIndex = WholeNumber("--shard", text.substr(0, slash), 0, options.ShardCount - 1);
}

bool SheetKind(const std::string& text) {
  if (text == "field") return false;
  if (text == "visits") return true;
  throw EBadOption("--sheet: '" + text + "' is not field or visits");
}

// The options that decide which runs there are and what their files hold.
std::vector<TSweepOption> PlanOptions() {
  std::vector<TSweepOption> table;
  const std::vector<TRunOption>& run = RunOptions();
  // Entry i of the table writes Values[i], which keeps Values in the order of RunOptions(); the
  // plan's numbering of runs and GrowthFault both index the two side by side.
  for (std::size_t i = 0; i < run.size(); ++i) {
    table.push_back({run[i].Option.Name, run[i].Option.Argument, run[i].Option.Help,
                     [i](TSweepOptions& o, const std::string& v) {
                       // The index is captured by value because the setter outlives this loop. It
                       // assigns the whole list, so applying the option again replaces the earlier
                       // values instead of adding to them, and Values must already have its full
                       // size.
                       o.Values[i] = ExpandValues(RunOptions()[i], v);
                     }});
  }
  const std::vector<TSweepOption> more = {
      {"--seeds", "N", "seeds per combination (1): seeds S, S+1, ... S+N-1",
       [](TSweepOptions& o, const std::string& v) {
         // The upper bound also keeps the starting product in CheckPlanSize within the limit.
         o.Seeds = WholeNumber("--seeds", v, 1, kMaxRuns);
       }},
      {"--seed", "S", "the first seed (1)",
       [](TSweepOptions& o, const std::string& v) { o.FirstSeed = SeedNumber("--seed", v); }},
      {"--per-step", "", "each run's per-step CSV (as trevolin-batch --csv\n"
                         "writes it) into DIR/runs/",
       [](TSweepOptions& o, const std::string&) { o.PerStep = true; }},
      {"--every", "K", "the series: each run's measures every K steps and\n"
                       "after its last completed step, into series.csv,\n"
                       "series-summary.csv and curves.png (no series)",
       [](TSweepOptions& o, const std::string& v) {
         // The least value is 1 because 0 in Every stands for no series.
         o.Every = WholeNumber("--every", v, 1, INT32_MAX);
       }},
      {"--thumb", "PX", "edge of a thumbnail on the sheet, 16..1024 (chosen\n"
                        "from the count to keep the sheet a comfortable size)",
       [](TSweepOptions& o, const std::string& v) {
         o.Thumb = WholeNumber("--thumb", v, kMinThumb, kMaxThumb);
       }},
      {"--heat", "MEASURE",
       "the heat map's measure: trapped, trails, spread or\n"
       "failed, the share of a cell's runs in that regime,\n"
       "or a measure column of runs.csv (visited_fraction,\n"
       "follow_share, top_share, ...), its mean over the\n"
       "completed runs (trails)",
       [](TSweepOptions& o, const std::string& v) {
         // The check comes before the assignment, so a refused name never reaches Heat.
         CheckHeat(v);
         o.Heat = v;
       }},
      {"--sheet", "field|visits",
       "what the sheet shows of each run: its final picture\n"
       "(field) or the picture of its visits (visits), which\n"
       "each run then writes into DIR/visits/",
       [](TSweepOptions& o, const std::string& v) { o.VisitsSheet = SheetKind(v); }},
      {"--shard", "K/N", "only the runs whose number modulo N is K (0 <= K < N)",
       [](TSweepOptions& o, const std::string& v) { Shard(v, o); }},
  };
  // The run options stay in front and --shard stays last; PlanLines walks the table in this order,
  // so it is also the order of the recorded plan.
  table.insert(table.end(), more.begin(), more.end());
  return table;
}

std::vector<TSweepOption> Options() {
  std::vector<TSweepOption> table = PlanOptions();
  const std::vector<TSweepOption> more = {
      {"--out", "DIR", "the folder of the sweep's files (required)",
       [](TSweepOptions& o, const std::string& v) {
         // An empty Out is how ParseSweepOptions recognises that no folder was given, so an empty
         // argument is refused here with a message of its own.
         if (v.empty()) throw EBadOption("--out needs a folder");
         o.Out = v;
       }},
      {"--jobs", "N", "runs at the same time, each on one core (the\n"
                      "number of cores)",
       [](TSweepOptions& o, const std::string& v) {
         o.Jobs = WholeNumber("--jobs", v, 1, kMaxJobs);
       }},
      {"--resume", "", "runs only the runs DIR is missing, for a sweep\n"
                       "that was interrupted; the plan must be DIR's or\n"
                       "grow it by more values and seeds, whose runs are\n"
                       "numbered after DIR's",
       [](TSweepOptions& o, const std::string&) { o.Resume = true; }},
      {"--dry-run", "", "prints the number of runs and the varied\n"
                       "parameters, and exits",
       [](TSweepOptions& o, const std::string&) { o.DryRun = true; }},
      {"--help", "", "this text", [](TSweepOptions& o, const std::string&) { o.Help = true; }},
      {"--version", "", "prints the program's name and version",
       [](TSweepOptions& o, const std::string&) { o.Version = true; }},
  };
  table.insert(table.end(), more.begin(), more.end());
  return table;
}

// "--name=value", or the name alone for a switch, of every plan option given.
std::vector<std::string> PlanLines(const std::vector<TGivenOption>& given) {
  std::vector<std::string> lines;
  for (const TSweepOption& option : PlanOptions()) {
    // The search runs from the back, so an option given more than once is recorded with its last
    // value, the one that remains when the setters run in the order given.
    const auto last = std::find_if(given.rbegin(), given.rend(), [&option](const TGivenOption& g) {
      return g.Name == option.Name;
    });
    if (last == given.rend()) continue;
    // An empty Argument marks a switch, which is recorded as its name alone, such as --per-step.
    // Other options keep the value as typed, so a range stays a range.
    lines.push_back(*option.Argument == '\0' ? last->Name : last->Name + "=" + last->Value);
  }
  return lines;
}

void CheckPlanSize(const TSweepOptions& options) {
  // The limit is tested after each factor, not once at the end, so the product is within the limit
  // before every multiplication and cannot creep up to an overflow. With 1000 seeds and lists of
  // 20 and 60 values it goes 1000, 20,000, 1,200,000 and stops there.
  std::int64_t runs = options.Seeds;
  for (const std::vector<std::string>& values : options.Values) {
    runs *= static_cast<std::int64_t>(values.size());
    if (runs > kMaxRuns) throw EBadOption("the plan has more than 1,000,000 runs");
  }
  // The subtraction is on the side that cannot wrap, whereas FirstSeed + Seeds - 1 could pass the
  // top of the type and look small. With 3 seeds the greatest first seed accepted is
  // 18446744073709551613.
  if (options.FirstSeed > UINT64_MAX - static_cast<std::uint64_t>(options.Seeds - 1)) {
    throw EBadOption("--seeds: the last seed would pass 18446744073709551615");
  }
}

}  // namespace

TSweepOptions ParseSweepOptions(const std::vector<std::string>& args) {
  TSweepOptions options;
  // hardware_concurrency may return 0 when the number of cores is unknown, and the sweep needs at
  // least one job.
  options.Jobs = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  // This must come before the arguments are applied, since the run options' setters write to their
  // entry by index.
  options.Values.resize(RunOptions().size());
  options.Heat = kDefaultHeat;
  const std::vector<TGivenOption> given = ApplyArguments(Options(), args, options);
  const TBatchOptions defaults;
  for (std::size_t i = 0; i < options.Values.size(); ++i) {
    // An empty list means the option was not given. Storing the default's text gives every option
    // at least one value, without which the product in CheckPlanSize would be 0 and the plan would
    // have no combination.
    if (options.Values[i].empty()) options.Values[i] = {RunOptions()[i].Text(defaults)};
  }
  CheckPlanSize(options);
  // The lines come from the given options, not from Values, so a default that was filled in above
  // leaves no line.
  options.Plan = PlanLines(given);
  if (options.Out.empty() && !options.Help && !options.Version && !options.DryRun) {
    throw EBadOption("--out DIR is required");
  }
  return options;
}

bool SamePlan(const TSweepOptions& a, const TSweepOptions& b) {
  // What does not decide the runs is set alike; every other field decides the
  // plan, so that an option added to it is compared too. The pictures' options
  // only change how the same runs are drawn.
  const auto planOnly = [](TSweepOptions options) {
    options.Out.clear();
    options.Jobs = 0;
    options.Thumb = 0;
    options.Heat.clear();
    options.Resume = options.DryRun = options.Help = options.Version = false;
    // These lines hold the words as typed: 30:60:30 and 30,60 give equal Values but different
    // lines, and would make equal plans look different.
    options.Plan.clear();
    return options;
  };
  // The defaulted comparison takes each list in order, so the same values in another order count
  // as another plan here.
  return planOnly(a) == planOnly(b);
}

std::string JoinedValues(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += (text.empty() ? "" : ",") + value;
  return text;
}

namespace {

std::uint64_t LastSeed(const TSweepOptions& options) {
  // One is taken off because the first seed counts: 3 seeds from 5 end at 7. CheckPlanSize has
  // ruled out a wrap for parsed options.
  return options.FirstSeed + static_cast<std::uint64_t>(options.Seeds - 1);
}

std::string SeedRange(const TSweepOptions& options) {
  return std::to_string(options.FirstSeed) + ".." + std::to_string(LastSeed(options));
}

std::string EveryText(const TSweepOptions& options) {
  return options.Every > 0 ? std::to_string(options.Every) : "none";
}

std::string ShardText(const TSweepOptions& options) {
  return std::to_string(options.ShardIndex) + "/" + std::to_string(options.ShardCount);
}

}  // namespace

std::string TGrowthFault::Text(const std::string& after) const {
  return Option + " " + Before + ", " + after + " " + Option + " " + After +
         ": a sweep grows only by added values and seeds";
}

std::optional<TGrowthFault> GrowthFault(const TSweepOptions& before, const TSweepOptions& after) {
  const std::vector<TRunOption>& run = RunOptions();
  for (std::size_t i = 0; i < run.size(); ++i) {
    for (const std::string& value : before.Values[i]) {
      // Only membership counts, not position, so 60,30,90 may follow 30,60. A single value that is
      // gone is a fault, and the first option with one is reported with both of its full lists.
      if (std::find(after.Values[i].begin(), after.Values[i].end(), value) == after.Values[i].end()) {
        return TGrowthFault{run[i].Option.Name, JoinedValues(before.Values[i]), JoinedValues(after.Values[i])};
      }
    }
  }
  // The new range must enclose the old one at both ends: 1..3 may grow into 1..5 or 0..3, but not
  // into 2..5.
  if (after.FirstSeed > before.FirstSeed || LastSeed(after) < LastSeed(before)) {
    return TGrowthFault{"--seeds", SeedRange(before), SeedRange(after)};
  }
  // From here on the settings must be equal, not just wider, because they decide which files a run
  // has or which runs belong to the folder. Each has its own test so that the fault can name the
  // option and both values.
  if (after.Every != before.Every) return TGrowthFault{"--every", EveryText(before), EveryText(after)};
  if (after.PerStep != before.PerStep) {
    return TGrowthFault{"--per-step", before.PerStep ? "on" : "off", after.PerStep ? "on" : "off"};
  }
  if (after.VisitsSheet != before.VisitsSheet) {
    return TGrowthFault{"--sheet", before.VisitsSheet ? "visits" : "field", after.VisitsSheet ? "visits" : "field"};
  }
  if (ShardText(after) != ShardText(before)) return TGrowthFault{"--shard", ShardText(before), ShardText(after)};
  // Any other option of the plan must be the same too.
  TSweepOptions grown = before;
  // Copying over the three fields that may grow leaves any remaining difference to SamePlan. A
  // plan field added later is therefore caught here even without a test of its own, though only
  // with the general wording.
  grown.Values = after.Values;
  grown.Seeds = after.Seeds;
  grown.FirstSeed = after.FirstSeed;
  if (!SamePlan(grown, after)) return TGrowthFault{"the plan", "one plan", "another"};
  return std::nullopt;
}

namespace {

// The option a plan line gives: the line up to its '='.
std::string LineOption(const std::string& line) { return line.substr(0, line.find('=')); }

}  // namespace

TSweepOptions UnitedPlan(const TSweepOptions& before, const TSweepOptions& added) {
  std::set<std::string> givenAnew;
  std::vector<std::string> lines;
  const std::vector<TRunOption>& run = RunOptions();
  for (std::size_t i = 0; i < run.size(); ++i) {
    // The values already there keep their order and new ones go to the end: 30,90 united with
    // 60,90 gives 30,90,60.
    std::vector<std::string> values = before.Values[i];
    for (const std::string& value : added.Values[i]) {
      if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
    }
    // Values are only ever appended, so an equal size means nothing new; the option then keeps its
    // line from before, or has none if it was left at its default.
    if (values.size() == before.Values[i].size()) continue;
    givenAnew.insert(run[i].Option.Name);
    lines.push_back(std::string(run[i].Option.Name) + "=" + JoinedValues(values));
  }
  // The result is one unbroken range, so a gap between the two is filled: seeds 1..3 and 7..8
  // become 1..8, including 4 to 6, which neither plan had.
  const std::uint64_t first = std::min(before.FirstSeed, added.FirstSeed);
  const std::uint64_t last = std::max(LastSeed(before), LastSeed(added));
  if (first != before.FirstSeed) {
    givenAnew.insert("--seed");
    lines.push_back("--seed=" + std::to_string(first));
  }
  // A lower first seed also lengthens the range, so --seed is never replaced without --seeds: 5..7
  // joined with 3..4 gives first seed 3 and 5 seeds.
  if (last - first + 1 != static_cast<std::uint64_t>(before.Seeds)) {
    givenAnew.insert("--seeds");
    lines.push_back("--seeds=" + std::to_string(last - first + 1));
  }
  for (const std::string& line : before.Plan) {
    // Lines replaced above are left out so that no option appears twice. The order in which lines
    // are collected does not matter, since the parser records them again in table order.
    if (givenAnew.count(LineOption(line)) == 0) lines.push_back(line);
  }
  // The parser demands a folder, so "." fills the place, and the result carries it as Out. Options
  // outside the plan lines, such as Jobs and Resume, come back with their defaults rather than the
  // values in before.
  lines.insert(lines.end(), {"--out", "."});
  return ParseSweepOptions(lines);
}

std::vector<std::string> UnshardedPlan(const std::vector<std::string>& plan) {
  std::vector<std::string> lines;
  for (const std::string& line : plan) {
    // With start position 0, rfind can match only at the beginning of the line, which makes this a
    // prefix test. The '=' keeps a longer option name with the same start from matching.
    if (line.rfind("--shard=", 0) != 0) lines.push_back(line);
  }
  return lines;
}

std::string SweepHelpText() {
  std::string text =
      "Usage: trevolin-sweep [options] --out DIR\n"
      "       trevolin-sweep merge --out DIR SHARD_DIR...\n"
      "Runs a Trevolin world for every combination of the values given, with one or\n"
      "more seeds each, spread over the cores, and writes one table, one contact sheet\n"
      "and every run's picture. A run is the one trevolin-batch makes with the same\n"
      "options and seed: the same picture and per-step CSV, byte for byte.\n\n"
      "Each run option takes one value or several: a comma list (--threshold 45,90,157)\n"
      "or, for numbers, a range FROM:TO:STEP with its end included (--dscale\n"
      "0.05:0.2:0.05). A run receives each value as its shortest decimal text; a\n"
      "value given twice (0.1,1e-1) is refused.\n"
      "--mode random is the baseline: the agents always take the random turn (the\n"
      "window with neither button selected), so it shows what steering adds.\n\n";
  // This part is generated from the table the parser uses, so a new option appears by itself. The
  // text around it is written by hand and has to be kept in step with the files, statuses and
  // limits it describes.
  text += OptionsHelp(Options());
  text +=
      "\nThe runs are numbered 0, 1, ... with the options in the order above, the\n"
      "last varying fastest and the seeds innermost.\n\n"
      "DIR gets runs.csv (a row per run in run order: run, its parameters, seed,\n"
      "steps_completed, status (ok or the message the run stopped with), the last\n"
      "completed step's GlobalMin and GlobalMax, visited_cells, visited_fraction,\n"
      "and over the run random_turns, onto_visited and reuse_share, the steps onto\n"
      "visited cells per agent-step, then the measures of the run's second half and\n"
      "its regime), summary.csv (a row per combination: seeds run and completed,\n"
      "the runs in each regime, and mean, sd, min and max over the completed seeds\n"
      "of visited_fraction, reuse_share, follow_share, top_share, trapped_agents\n"
      "and trail_largest), pictures/ (each run's final\n"
      "picture), sheet.png (a thumbnail per combination, its first seed, under a line\n"
      "of what the plan holds fixed; with --sheet visits its visits picture, as\n"
      "trevolin-batch --visits-png writes it, from visits/), heatmap.png (when two\n"
      "or more parameters vary: the measure of --heat over the first two, shares on\n"
      "a fixed 0..1 scale, other measures from their least value to their greatest,\n"
      "further parameters pooled as its top line says), timings.csv (wall times),\n"
      "records/ (each run's rows, of which every table is made), manifest.csv\n"
      "(every file written, its size and SHA-256), plan.txt (the plan and the\n"
      "program's version). Statistics have 10 significant digits, the runs' values\n"
      "are exact.\n\n"
      "With --mode random and a steering mode, baseline.csv: a row per steering\n"
      "combination beside the random one with all else equal, the runs paired by\n"
      "seed: pairs, mean difference (steering - random) of the final visited fraction\n"
      "and of the reuse share, its 95 % interval (Student's t) and a verdict, more,\n"
      "less or no clear difference, from whether the interval excludes 0.\n\n"
      "With --every K: series.csv (a row per run and sample, run first, then the\n"
      "columns of trevolin-batch --series), series-summary.csv (a row per\n"
      "combination and sampled step: the seeds that reached it, and per measure the\n"
      "mean, sd, standard error and 95 % interval; a run stopped by an error counts\n"
      "only at the steps it completed) and curves.png (each measure over the steps\n"
      "up to the plan's last, the mean and its 95 % band, the first varied parameter\n"
      "as coloured lines, the second across charts, further ones as blocks with\n"
      "scales of their own; the field's measures on a log axis).\n\n"
      "Two sweeps of one plan write the same files, whatever --jobs, however sharded\n"
      "and resumed, the wall times aside. A shard writes its runs' files and\n"
      "tables, and leaves those of the whole plan to merge.\n\n"
      "merge checks that the shard folders hold one plan and every run exactly once,\n"
      "with every file of each run, and writes into DIR the files of one unsharded\n"
      "sweep. A folder of runs added to the first folder's plan (more seeds or values,\n"
      "every other option the same) grows it, as --resume with the plan of both would.\n"
      "--resume and merge match plans by their runs, not their words\n"
      "(30:60:30 is 30,60; a default given is a default left out).\n\n"
      "A sweep, a --resume and a merge hold their folder (merge its shards too) for\n"
      "as long as they run; another one started on it stops with status 2: 'DIR' is\n"
      "in use by another sweep.\n\n"
      "On a terminal a progress bar on standard error shows the runs done, the failed\n"
      "runs and the time left. At the end the program prints the runs, those that\n"
      "stopped with an error, the wall time, the runs per second and the folder.\n\n"
      "Every file is written whole under a temporary name and renamed into place.\n"
      "Ctrl-C or a kill stops at once, keeping every completed run and runs.csv and\n"
      "timings.csv of them; summary.csv, sheet.png and heatmap.png come once every\n"
      "run is there. --resume runs the rest, and again any run with a file missing\n"
      "or not as manifest.csv lists it, and makes every table again.\n"
      "Exit status: 0 when every run ran (some may have stopped with an error), 1\n"
      "when a file could not be written or merge found a fault, 2 for bad input or\n"
      "a folder in use, 130 after Ctrl-C (SIGINT), 143 after SIGTERM.\n";
  return text;
}

}  // namespace trevolin
