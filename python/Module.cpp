// The trevolin module: the world as NumPy arrays over its own memory, the tools'
// runs and sweep runs for the Python side to gather into pandas tables. Options
// are read by the tools' own table, so they take the same values and raise the
// same messages.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <QGuiApplication>

#include <atomic>
#include <cstdint>
#include <iostream>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BatchOptions.h"
#include "CommandLine.h"
#include "CsvRecord.h"
#include "FileError.h"
#include "MeasureColumns.h"
#include "Measures.h"
#include "OutputFile.h"
#include "PythonWorld.h"
#include "Sweep.h"
#include "SweepOptions.h"
#include "SweepPictures.h"
#include "SweepPlan.h"
#include "SweepRecords.h"
#include "SweepSeries.h"
#include "Baseline.h"
#include "WorldFile.h"
#include "WorldRun.h"

namespace py = pybind11;

namespace trevolin {

namespace {

// One agent as the agents array holds it.
struct TAgentRow {
  std::int32_t GridX, GridY, PixelX, PixelY, Heading;
};

// --- Options: Python's keywords become the tools' command-line options. ---

// The option of a keyword: cell_size is --cell-size.
std::string OptionName(const std::string& keyword) {
  std::string name = "--" + keyword;
  for (char& c : name) c = c == '_' ? '-' : c;
  return name;
}

// Whether value is a list of values: anything iterable but text.
bool IsSequence(const py::handle& value) {
  return !py::isinstance<py::str>(value) && !py::isinstance<py::bytes>(value) &&
         py::isinstance<py::iterable>(value);
}

// Whether value is one pair of sides, (width, height), rather than a list of
// sizes: two numbers, neither a text nor a list.
bool IsSidePair(const py::handle& value) {
  if (!IsSequence(value)) return false;
  const py::list sides(py::reinterpret_borrow<py::object>(value));
  const auto side = [](const py::handle& one) { return !IsSequence(one) && !py::isinstance<py::str>(one); };
  return sides.size() == 2 && side(sides[0]) && side(sides[1]);
}

// The text of a value as the command line gives it: a pair of sides is WxH.
std::string OptionText(const py::handle& value) {
  if (IsSequence(value)) {
    std::string text;
    for (const py::handle& side : value) text += (text.empty() ? "" : "x") + std::string(py::str(side));
    return text;
  }
  return py::str(value);
}

// The texts of the values a plan gives an option: one value, or any non-text
// iterable of them; for size a pair of sides is one value.
std::vector<std::string> PlanValues(const std::string& keyword, const py::handle& value) {
  if (!IsSequence(value) || (keyword == "size" && IsSidePair(value))) return {OptionText(value)};
  std::vector<std::string> values;
  for (const py::handle& one : value) values.push_back(OptionText(one));
  return values;
}

// A message of the tools in Python's words: the option --cell-size is the
// keyword cell_size.
std::string KeywordMessage(const std::string& message) {
  const auto isOptionLetter = [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; };
  std::string text;
  for (std::size_t at = 0; at < message.size();) {
    const bool option = message.compare(at, 2, "--") == 0 && at + 2 < message.size() &&
                        message[at + 2] >= 'a' && message[at + 2] <= 'z';
    if (!option) {
      text += message[at++];
      continue;
    }
    for (at += 2; at < message.size() && isOptionLetter(message[at]); ++at) {
      text += message[at] == '-' ? '_' : message[at];
    }
  }
  return text;
}

// Raises EBadOption unless name is a run option; steps only where allowed.
void CheckRunOption(const std::string& name, bool stepsAllowed) {
  for (const TRunOption& option : RunOptions()) {
    if (name == option.Option.Name && (stepsAllowed || name != "--steps")) return;
  }
  throw EBadOption("unknown option '" + name + "'");
}

// The keyword of a run option: --cell-size is cell_size.
std::string Keyword(const TRunOption& option) { return KeywordMessage(option.Option.Name); }

// A world's option as Python gives it: a whole number, a (width, height) pair, a
// word, or a decimal as a float where the float's text means the same number (a
// whole one, or one the float gives back), as the text otherwise, so that
// nothing of the value is lost.
py::object OptionValue(const TRunOption& option, const TBatchOptions& options) {
  const std::string text = option.Text(options);
  if (option.Option.Name == std::string("--size")) {
    return py::make_tuple(options.Parameters.Width, options.Parameters.Height);
  }
  switch (option.Kind) {
    case TValueKind::Whole:
      return py::int_(py::str(text));
    case TValueKind::Decimal: {
      py::object number = py::float_(py::str(text));
      const bool whole = !text.empty() && text.find_first_not_of("+-0123456789") == std::string::npos;
      return whole || std::string(py::repr(number)) == text ? number : py::str(text);
    }
    case TValueKind::Word:
      break;
  }
  return py::str(text);
}

// Every option of a world as World takes them, the seed last.
py::dict WorldOptions(const TBatchOptions& options) {
  py::dict values;
  for (const TRunOption& option : RunOptions()) {
    if (option.Option.Name != std::string("--steps")) values[py::str(Keyword(option))] = OptionValue(option, options);
  }
  values["seed"] = py::int_(*options.Seed);
  return values;
}

// What World's keywords mean, their defaults and ranges, from the tools' own table.
std::string WorldKeywordHelp() {
  std::string help;
  for (const TRunOption& option : RunOptions()) {
    if (option.Option.Name == std::string("--steps")) continue;
    std::string line = KeywordMessage(option.Option.Help);
    for (char& c : line) c = c == '\n' ? ' ' : c;
    help += "    " + Keyword(option) + ": " + line + "\n";
  }
  return help + "    seed: seed of the random numbers (1), 0..18446744073709551615; a seed repeats its run\n";
}

// The arguments of a world of the given keywords, seed 1 unless they give one.
std::vector<std::string> WorldArguments(const py::kwargs& keywords) {
  std::vector<std::string> args;
  bool seeded = false;
  for (const auto& [key, value] : keywords) {
    const std::string name = OptionName(py::str(key));
    seeded = seeded || name == "--seed";
    if (name != "--seed") CheckRunOption(name, false);
    args.push_back(name + "=" + OptionText(value));
  }
  if (!seeded) args.push_back("--seed=1");
  return args;
}

// The arguments of trevolin-sweep for a plan of option -> value or values, the
// series every `every` steps (0: none), in folder (none: no files).
std::vector<std::string> PlanArguments(const py::dict& plan, const py::handle& seeds,
                                       const py::handle& firstSeed, std::int32_t every,
                                       const std::optional<std::string>& folder) {
  std::vector<std::string> args;
  for (const auto& [key, value] : plan) {
    const std::string keyword = py::str(key);
    const std::string name = OptionName(keyword);
    CheckRunOption(name, true);
    std::string values;
    for (const std::string& one : PlanValues(keyword, value)) values += (values.empty() ? "" : ",") + one;
    args.push_back(name + "=" + values);
  }
  args.push_back("--seeds=" + OptionText(seeds));
  args.push_back("--seed=" + OptionText(firstSeed));
  if (every > 0) args.push_back("--every=" + std::to_string(every));
  if (!folder) {
    args.push_back("--dry-run");
  } else {
    args.push_back("--out=" + *folder);
    // A folder that holds a sweep goes on with it.
    if (std::filesystem::exists(std::filesystem::path(*folder) / "plan.txt")) args.push_back("--resume");
  }
  return args;
}

// What action returns, its messages in the words of sweep()'s keywords: the
// first seed is first_seed, the folder folder.
template <class TAction>
auto InSweepWords(TAction action) {
  try {
    return action();
  } catch (const EBadOption& e) {
    static const std::vector<std::pair<std::string, std::string>> keywords = {
        {"--seed:", "--first-seed:"}, {"--out:", "--folder:"}, {"--resume:", "--folder:"}};
    std::string message = e.what();
    for (const auto& [option, keyword] : keywords) {
      if (message.rfind(option, 0) == 0) message.replace(0, option.size(), keyword);
    }
    throw EBadOption(message);
  }
}

TSweepOptions SweepOptionsOf(const std::vector<std::string>& args) {
  return InSweepWords([&args] { return ParseSweepOptions(args); });
}

// --- Measures: the columns of the series, in their order. ---

py::object Optional(const std::optional<double>& value) {
  return value ? py::object(py::float_(*value)) : py::object(py::none());
}

// None, an int or a float; a field value is a double's, so it fits one.
py::object MeasureObject(const TMeasureValue& value) {
  if (const auto* count = std::get_if<std::int64_t>(&value)) return py::int_(*count);
  return Optional(MeasureNumber(value));
}

py::dict MeasuresDict(const TMeasures& measures) {
  py::dict row;
  for (const TMeasureColumn& column : SampleColumns()) {
    row[column.Name] = MeasureObject(column.Read(measures));
  }
  return row;
}

// --- The world. ---

// Waits for the world's lock without holding up other Python threads.
std::unique_lock<TTurnLock> LockWorld(TPythonWorld& world) {
  std::unique_lock<TTurnLock> lock(world.Lock(), std::defer_lock);
  const py::gil_scoped_release release;
  lock.lock();
  return lock;
}

// Whether a signal handler of Python's has raised, Ctrl-C's KeyboardInterrupt
// above all; it is then Python's error. Called without the GIL, which it takes
// for the handlers alone. Only the main thread runs them.
bool SignalRaised() {
  const py::gil_scoped_acquire gil;
  return PyErr_CheckSignals() != 0;
}

// Steps n times, each step under the world's lock so that whole reads fall
// between two steps, and stops before a step when a signal handler raises.
void StepWorld(TPythonWorld& world, std::int32_t n) {
  if (n < 0) throw py::value_error("n: " + std::to_string(n) + " is not 0 or more");
  bool raised = false;
  {
    const py::gil_scoped_release release;
    for (std::int32_t i = 0; i < n && !(raised = SignalRaised()); ++i) {
      const std::lock_guard<TTurnLock> guard(world.Lock());
      world.Step(1);
    }
  }
  if (raised) throw py::error_already_set();
}

// A path as Python gives it (str, bytes or path-like), in the file system's text.
std::string FileSystemPath(const py::object& path) {
  return py::str(py::module_::import("os").attr("fspath")(path));
}

py::array ReadOnly(py::array array) {
  array.attr("setflags")(py::arg("write") = false);
  return array;
}

// A rows x columns view of one field of every cell, kept alive by self.
template <class T>
py::array CellView(const py::object& self, TCellField (TPythonWorld::*field)() const) {
  const TPythonWorld& world = self.cast<const TPythonWorld&>();
  const TCellField where = (world.*field)();
  const std::int32_t rows = world.State().Rows;
  const std::int32_t cols = world.State().Cols;
  return ReadOnly(py::array(py::dtype::of<T>(), {rows, cols},
                            {where.CellStride * cols, where.CellStride}, where.First, self));
}

// The agents; the caller holds the world's lock.
py::array AgentRows(const TPythonWorld& world) {
  const std::vector<TAgent>& agents = world.State().Agents;
  py::array_t<TAgentRow> rows(static_cast<py::ssize_t>(agents.size()));
  TAgentRow* row = rows.mutable_data();
  for (const TAgent& agent : agents) {
    *row++ = {agent.GridX, agent.GridY, agent.PosX, agent.PosY, agent.Heading};
  }
  return ReadOnly(rows);
}

py::array AgentsArray(TPythonWorld& world) {
  const auto lock = LockWorld(world);
  return AgentRows(world);
}

// The picture as a rows x columns x RGB array of its own.
py::array RgbArray(const TRgbPicture& picture) {
  py::array_t<std::uint8_t> rgb({picture.Height, picture.Width, 3});
  std::uint8_t* out = rgb.mutable_data();
  for (const std::uint32_t pixel : picture.Pixels) {
    *out++ = static_cast<std::uint8_t>(pixel >> 16);
    *out++ = static_cast<std::uint8_t>(pixel >> 8);
    *out++ = static_cast<std::uint8_t>(pixel);
  }
  return ReadOnly(rgb);
}

py::array PictureArray(TPythonWorld& world) {
  const TRgbPicture picture = [&world] {
    const auto lock = LockWorld(world);
    return world.Picture();
  }();
  return RgbArray(picture);
}

// The cell views of a world by name, and what each shows.
using TCellViewMaker = py::array (*)(const py::object&);
struct TCellViewEntry {
  const char* Name;
  TCellViewMaker Make;
  const char* Doc;
};

Extended Extreme(TPythonWorld& world, Extended TWorld::*extreme) {
  const auto lock = LockWorld(world);
  return world.State().*extreme;
}

const std::vector<TCellViewEntry>& CellViews() {
  static const std::vector<TCellViewEntry> views = {
      {"values", [](const py::object& self) { return CellView<double>(self, &TPythonWorld::ValueField); },
       "Every cell's value, rows x columns float64."},
      {"levels",
       [](const py::object& self) { return CellView<std::uint8_t>(self, &TPythonWorld::LevelField); },
       "Every cell's grey level 0..255, rows x columns uint8."},
      {"visited", [](const py::object& self) { return CellView<bool>(self, &TPythonWorld::VisitedField); },
       "Whether an agent has stood on each cell, rows x columns bool."},
      {"distance",
       [](const py::object& self) { return CellView<std::int32_t>(self, &TPythonWorld::DistanceField); },
       "Each cell's rounded pixel distance to the agent last deposited for, rows x columns int32."},
      {"visits",
       [](const py::object& self) { return CellView<std::uint32_t>(self, &TPythonWorld::VisitCountField); },
       "How many times an agent has stood on each cell, rows x columns uint32."},
      {"last_visitor",
       [](const py::object& self) { return CellView<std::int32_t>(self, &TPythonWorld::LastVisitorField); },
       "The index of the agent that stood on each cell last (-1 for none), rows x columns int32."},
      {"last_visit_step",
       [](const py::object& self) { return CellView<std::int32_t>(self, &TPythonWorld::LastVisitStepField); },
       "The step at which an agent stood on each cell last (0 for none), rows x columns int32."},
  };
  return views;
}

// The whole world between two steps, in arrays of its own.
py::object Snapshot(const py::object& self) {
  TPythonWorld& world = self.cast<TPythonWorld&>();
  py::dict parts;
  const auto lock = LockWorld(world);
  parts["step_count"] = world.StepCount();
  for (const TCellViewEntry& view : CellViews()) parts[view.Name] = ReadOnly(view.Make(self).attr("copy")());
  parts["agents"] = AgentRows(world);
  parts["picture"] = RgbArray(world.Picture());
  parts["global_min_text"] = ExactText(world.State().GlobalMin);
  parts["global_max_text"] = ExactText(world.State().GlobalMax);
  return py::module_::import("types").attr("SimpleNamespace")(**parts);
}

// The world a world file's bytes keep, read from name.
std::unique_ptr<TPythonWorld> WorldFromFile(const py::bytes& bytes, const std::string& name) {
  const TWorldFile file = ReadWorldFileBytes(std::string_view(bytes), name);
  const py::gil_scoped_release release;
  return std::make_unique<TPythonWorld>(file);
}

// The bytes of the world's file, taken between two steps.
py::bytes WorldFileOf(TPythonWorld& world) {
  const std::string bytes = [&world] {
    const auto lock = LockWorld(world);
    return world.FileBytes();
  }();
  return py::bytes(bytes);
}

// --- Runs and sweeps. ---

std::string Status(const TRunOutcome& outcome) {
  return outcome.Failure.empty() ? "ok" : outcome.Failure;
}

// A run of trevolin-batch with the measures sampled every every steps and after
// the last completed one: the samples, the steps completed, the status ("ok",
// "interrupted" or the failed step's message) and, for a run a signal handler
// stopped, the exception it raised.
// With a film, trevolin-batch's --film of its pictures every `every` steps.
py::tuple SampledRun(std::int32_t steps, std::int32_t every, const std::optional<std::string>& film,
                     const py::kwargs& keywords) {
  std::vector<std::string> args = WorldArguments(keywords);
  args.push_back("--steps=" + std::to_string(steps));
  if (film) args.push_back("--film=" + *film);
  TBatchOptions options = ParseOptions(args);
  options.Every = WholeNumber("every", std::to_string(every), 1, INT32_MAX);
  std::vector<TMeasures> samples;
  TRunOutcome outcome;
  bool raised = false;
  {
    const py::gil_scoped_release release;
    TWorldRun run(options, *options.Seed, TPlacement::InPlace, TPlacement::Whole);
    run.SampleTo([&samples](const TMeasures& sample) { samples.push_back(sample); });
    run.StopWhen([&raised] { return raised = SignalRaised(); });
    outcome = run.Run([](std::int32_t) {});
    run.Finish();
  }
  py::object interruption = py::none();
  if (raised) interruption = py::error_already_set().value();
  py::list rows;
  for (const TMeasures& sample : samples) rows.append(MeasuresDict(sample));
  const std::string status = raised ? "interrupted" : Status(outcome);
  return py::make_tuple(rows, outcome.Last.Step, status, interruption);
}

// The plan's arguments, checked, and its number of runs.
py::tuple SweepPlan(const py::dict& plan, const py::handle& seeds, const py::handle& firstSeed,
                    std::int32_t every, const std::optional<std::string>& folder) {
  if (every < 0) throw EBadOption("every: " + std::to_string(every) + " is not 0 or more");
  const std::vector<std::string> args = PlanArguments(plan, seeds, firstSeed, every, folder);
  return py::make_tuple(args, TSweepPlan(SweepOptionsOf(args)).Runs());
}

// A run's record as Python keeps it: its rows of runs.csv, timings.csv and series.csv.
using TRecordRows = std::tuple<std::string, std::string, std::vector<std::string>>;
using TRecordMap = std::map<std::int64_t, TRecordRows>;

TRecordRows Rows(const TRunRecord& record) { return {record.Row, record.Timing, record.Series}; }

TRunRecords Records(const TRecordMap& rows) {
  TRunRecords records;
  for (const auto& [run, row] : rows) records[run] = {std::get<0>(row), std::get<1>(row), std::get<2>(row)};
  return records;
}

// Asks the runs of a sweep on other threads to stop between two steps.
struct TStopFlag {
  std::atomic<bool> Raised{false};
};

// Run number run of the plan, as trevolin-sweep runs it, its picture in the
// sweep's folder if it has one: its record, or none when stop cut it short.
std::optional<TRecordRows> SweepRun(const std::vector<std::string>& args, std::int64_t run,
                                    const TStopFlag* stop) {
  const TSweepOptions options = SweepOptionsOf(args);
  const TSweepPlan plan(options);
  if (run < 0 || run >= plan.Runs()) {
    throw EBadOption("run " + std::to_string(run) + " is not in 0.." + std::to_string(plan.Runs() - 1));
  }
  std::optional<TRunRecord> record;
  {
    const py::gil_scoped_release release;
    const std::string dir = options.DryRun ? "" : options.Out;
    record = RunPlanned(plan, run, dir, {}, [stop] { return stop != nullptr && stop->Raised.load(); });
  }
  if (!record) return std::nullopt;
  return Rows(*record);
}

// Whether the two plans give every run the same parameters and seed.
bool SameRuns(const TSweepPlan& a, const TSweepPlan& b) {
  if (a.Runs() != b.Runs()) return false;
  for (std::int64_t run = 0; run < a.Runs(); ++run) {
    if (a.Seed(run) != b.Seed(run) ||
        a.Parameters(a.Combination(run)) != b.Parameters(b.Combination(run))) {
      return false;
    }
  }
  return true;
}

// The sweep's folder, held from the start of a sweep to its end.
class TPythonSweepFolder {
 public:
  explicit TPythonSweepFolder(const std::vector<std::string>& args)
      : Options(SweepOptionsOf(args)), Lock(Open(Options, Plan, Found)) {
    // The module numbers the runs as its plan does; a folder grown by
    // trevolin-sweep numbers them in the order they were added.
    if (!SameRuns(*Plan, TSweepPlan(Options))) {
      throw EBadOption("folder: '" + Options.Out +
                       "' holds a sweep grown by trevolin-sweep; resume it with trevolin-sweep --resume");
    }
  }

  // The completed runs it held.
  TRecordMap Held() const {
    TRecordMap held;
    for (const auto& [run, record] : Found) held[run] = Rows(record);
    return held;
  }
  void Keep(std::int64_t run, const TRecordRows& rows) {
    WriteRecord(Options.Out, run, Records({{run, rows}}).at(run));
  }
  void Finish(const TRecordMap& rows) {
    const TRunRecords records = Records(rows);
    FinishSweepFolder(Options, *Plan, records);
  }

 private:
  // The folder's pictures need an application of Qt's.
  static TFolderLock Open(const TSweepOptions& options, std::optional<TSweepPlan>& plan,
                          TRunRecords& found) {
    // Kept for the life of the interpreter, which may draw pictures at any time.
    static_cast<void>(StartPictureApplication("trevolin").release());
    return InSweepWords([&] { return OpenSweepFolder(options, plan, found, std::cerr); });
  }

  TSweepOptions Options;
  std::optional<TSweepPlan> Plan;  // the folder's
  TRunRecords Found;
  TFolderLock Lock;
};

// The texts of the sweep's tables by name; none for a table the plan does not make.
py::dict SweepTables(const std::vector<std::string>& args, const TRecordMap& rows) {
  const TSweepPlan plan(SweepOptionsOf(args));
  const TRunRecords records = Records(rows);
  py::dict tables;
  tables["runs"] = RunsCsv(records);
  tables["summary"] = SummaryCsv(plan, records);
  tables["timings"] = TimingsCsv(records);
  const std::optional<std::string> baseline = BaselineCsv(plan, records);
  tables["baseline"] = baseline ? py::object(py::str(*baseline)) : py::object(py::none());
  const bool series = plan.Every() > 0;
  tables["series"] = series ? py::object(py::str(SeriesCsv(records))) : py::object(py::none());
  tables["series_summary"] =
      series ? py::object(py::str(SeriesSummaryCsv(plan, EstimateSeries(plan, records)))) : py::object(py::none());
  return tables;
}

}  // namespace

}  // namespace trevolin

PYBIND11_MODULE(_trevolin, m) {
  using namespace trevolin;
  m.doc() = "The Trevolin world and its runs, from the program's own core and run code.";
  PYBIND11_NUMPY_DTYPE_EX(TAgentRow, GridX, "grid_x", GridY, "grid_y", PixelX, "pixel_x", PixelY,
                          "pixel_y", Heading, "heading");

  static py::exception<EStepFailure> stepError(m, "StepError", PyExc_RuntimeError);
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const EStepFailure& e) {
      py::object error = py::handle(stepError.ptr())(e.what());
      error.attr("step") = e.Step;
      PyErr_SetObject(stepError.ptr(), error.ptr());
    } catch (const EBadOption& e) {
      PyErr_SetString(PyExc_ValueError, KeywordMessage(e.what()).c_str());
    } catch (const EFolderInUse& e) {
      PyErr_SetString(PyExc_OSError, e.what());
    } catch (const EWorldFileError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const EFileError& e) {
      PyErr_SetString(PyExc_OSError, e.what());
    }
  });

  stepError.attr("__doc__") =
      "A step that failed, as the step of trevolin-batch fails (for one, a floating point "
      "overflow of the field): its message, and in step the number of the step. The world "
      "stays as the failed step left it.";
  static const std::string worldDoc =
      "A Trevolin world, set up from trevolin-batch's options as keywords, each with its "
      "default and range:\n\n" +
      WorldKeywordHelp() +
      "\nsize is a (width, height) pair or 'WxH'. Bad values raise ValueError with the "
      "tool's message.";
  py::class_<TPythonWorld> world(m, "World", worldDoc.c_str());
  world.def(py::init([](const py::kwargs& keywords) {
        const TBatchOptions options = ParseOptions(WorldArguments(keywords));
        const py::gil_scoped_release release;
        return std::make_unique<TPythonWorld>(options);
      }))
      .def(py::init(&WorldFromFile), py::arg("state"), py::arg("name"),
           "The world kept in state, the bytes of a world file read from name.")
      .def(py::pickle(&WorldFileOf,
                      [](const py::bytes& state) { return WorldFromFile(state, "the pickled world"); }))
      .def(
          "save",
          [](TPythonWorld& world, const py::object& path) {
            const std::string file = FileSystemPath(path);
            const py::bytes bytes = WorldFileOf(world);
            WriteWholeFile(file, std::string_view(bytes), TPlacement::Whole);
          },
          py::arg("path"),
          "Writes the world as it stands between two steps to a world file, which "
          "trevolin.load(path) and trevolin-batch --state-in read: every cell, agent, "
          "the random numbers' state, the step count and the measures' counts.")
      .def("step", &StepWorld, py::arg("n") = 1,
           "Steps n times without holding the GIL. Ctrl-C (any signal handler that "
           "raises) stops it between two steps with KeyboardInterrupt, the world at "
           "its last completed step. A failed step raises StepError and leaves the "
           "world as it failed.")
      .def("snapshot", &Snapshot,
           "The whole world between two steps, copied under its lock while a step "
           "may run in another thread: step_count, values, levels, visited, "
           "distance, agents, picture, global_min_text and global_max_text.")
      .def(
          "measures",
          [](TPythonWorld& world) {
            const auto lock = LockWorld(world);
            return MeasuresDict(world.Sample());
          },
          "The run's measures after the last completed step; reuse_share and "
          "random_turns count the steps since the previous call.")
      .def("picture", &PictureArray,
           "The picture, (height, width, 3) uint8 pixels of the drawing area, as trevolin-batch "
           "--png draws it; a copy taken between two steps.")
      .def(
          "save_png",
          [](TPythonWorld& world, const py::object& path) {
            const std::string file = FileSystemPath(path);
            const auto lock = LockWorld(world);
            world.SavePng(file);
          },
          py::arg("path"), "Writes the picture as trevolin-batch --png does, byte for byte.")
      .def_property_readonly("agents", &AgentsArray,
                             "The agents in their order, a read-only copy: grid_x, grid_y, "
                             "pixel_x, pixel_y, heading.")
      .def_property_readonly("step_count", &TPythonWorld::StepCount,
                             "Steps completed since the setup; read without waiting for a step "
                             "under way in another thread.")
      .def_property_readonly(
          "cols", [](const TPythonWorld& world) { return world.State().Cols; }, "Columns of cells.")
      .def_property_readonly(
          "rows", [](const TPythonWorld& world) { return world.State().Rows; }, "Rows of cells.")
      .def_property_readonly(
          "options", [](const TPythonWorld& world) { return WorldOptions(world.Options()); },
          "The options the world was set up from, every one of World's keywords, the seed "
          "among them: World(**world.options) sets up the same world.")
      .def_property_readonly(
          "seed", [](const TPythonWorld& world) { return *world.Options().Seed; },
          "The seed of the world's random numbers.")
      .def("__repr__",
           [](const TPythonWorld& world) {
             std::string text;
             for (const auto& [key, value] : WorldOptions(world.Options())) {
               text += (text.empty() ? "" : ", ") + std::string(py::str(key)) + "=" +
                       std::string(py::repr(value));
             }
             return "trevolin.World(" + text + ")";
           })
      .def_property_readonly(
          "global_min",
          [](TPythonWorld& world) { return static_cast<double>(Extreme(world, &TWorld::GlobalMin)); },
          "The last step's field minimum, rounded to a float.")
      .def_property_readonly(
          "global_max",
          [](TPythonWorld& world) { return static_cast<double>(Extreme(world, &TWorld::GlobalMax)); },
          "The last step's field maximum, rounded to a float.")
      .def_property_readonly(
          "global_min_text",
          [](TPythonWorld& world) { return ExactText(Extreme(world, &TWorld::GlobalMin)); },
          "The last step's extended minimum exactly, as trevolin-batch's CSV writes it.")
      .def_property_readonly(
          "global_max_text",
          [](TPythonWorld& world) { return ExactText(Extreme(world, &TWorld::GlobalMax)); },
          "The last step's extended maximum exactly, as trevolin-batch's CSV writes it.");

  for (const TCellViewEntry& view : CellViews()) {
    world.def_property_readonly(view.Name, view.Make,
                                (std::string(view.Doc) +
                                 " A live read-only view of the world's own memory: it "
                                 "changes as the world steps, mid-step too; snapshot() "
                                 "copies the cells between two steps.")
                                    .c_str());
  }

  std::vector<std::string> measures;
  for (const TMeasureColumn& column : SampleColumns()) measures.emplace_back(column.Name);
  m.attr("MEASURES") = py::tuple(py::cast(measures));
  m.attr("__version__") = TREVOLIN_VERSION;
  // World's keywords and their defaults, for its signature.
  m.attr("_DEFAULTS") = WorldOptions(ParseOptions({"--seed=1"}));
  m.def("_run", &SampledRun, py::arg("steps"), py::arg("every"), py::arg("film"));
  m.def("_sweep_plan", &SweepPlan, py::arg("plan"), py::arg("seeds"), py::arg("first_seed"),
        py::arg("every"), py::arg("folder"));
  py::class_<TStopFlag>(m, "_Stop")
      .def(py::init<>())
      .def("set", [](TStopFlag& stop) { stop.Raised = true; });
  m.def("_sweep_run", &SweepRun, py::arg("args"), py::arg("run"), py::arg("stop") = nullptr);
  py::class_<TPythonSweepFolder>(m, "_SweepFolder")
      .def(py::init<const std::vector<std::string>&>())
      .def("held", &TPythonSweepFolder::Held)
      .def("keep", &TPythonSweepFolder::Keep)
      .def("finish", &TPythonSweepFolder::Finish);
  m.def("_sweep_tables", &SweepTables, py::arg("args"), py::arg("rows"));
}
