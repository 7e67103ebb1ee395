// The trevolin module: the world as NumPy arrays over its own memory, the tools'
// runs and sweep runs for the Python side to gather into pandas tables. Options
// are read by the tools' own table, so they take the same values and raise the
// same messages.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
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
#include "PythonWorld.h"
#include "SweepOptions.h"
#include "SweepPlan.h"
#include "SweepRecords.h"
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

// The text of a value as the command line gives it: a pair of sides is WxH.
std::string OptionText(const py::handle& value) {
  if (py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value)) {
    std::string text;
    for (const py::handle& side : value) text += (text.empty() ? "" : "x") + std::string(py::str(side));
    return text;
  }
  return py::str(value);
}

// Raises EBadOption unless name is a run option; steps only where allowed.
void CheckRunOption(const std::string& name, bool stepsAllowed) {
  for (const TRunOption& option : RunOptions()) {
    if (name == option.Option.Name && (stepsAllowed || name != "--steps")) return;
  }
  throw EBadOption("unknown option '" + name + "'");
}

// The arguments of a world of the given keywords, seed 1 unless they give one.
std::vector<std::string> WorldArguments(const py::kwargs& keywords) {
  std::vector<std::string> args = {"--seed=1"};
  for (const auto& [key, value] : keywords) {
    const std::string name = OptionName(py::str(key));
    if (name != "--seed") CheckRunOption(name, false);
    args.push_back(name + "=" + OptionText(value));
  }
  return args;
}

// The arguments of trevolin-sweep for a plan of option -> value or list of values.
std::vector<std::string> PlanArguments(const py::dict& plan, const py::handle& seeds,
                                       const py::handle& firstSeed) {
  std::vector<std::string> args;
  for (const auto& [key, value] : plan) {
    const std::string name = OptionName(py::str(key));
    CheckRunOption(name, true);
    std::string values;
    if (py::isinstance<py::list>(value)) {
      for (const py::handle& one : value) values += (values.empty() ? "" : ",") + OptionText(one);
    } else {
      values = OptionText(value);
    }
    args.push_back(name + "=" + values);
  }
  args.push_back("--seeds=" + OptionText(seeds));
  args.push_back("--seed=" + OptionText(firstSeed));
  // The plan alone, without a folder: the module writes no files.
  args.push_back("--dry-run");
  return args;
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
std::unique_lock<std::mutex> LockWorld(TPythonWorld& world) {
  std::unique_lock<std::mutex> lock(world.Lock(), std::defer_lock);
  const py::gil_scoped_release release;
  lock.lock();
  return lock;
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

py::array AgentsArray(TPythonWorld& world) {
  const auto lock = LockWorld(world);
  const std::vector<TAgent>& agents = world.State().Agents;
  py::array_t<TAgentRow> rows(static_cast<py::ssize_t>(agents.size()));
  TAgentRow* row = rows.mutable_data();
  for (const TAgent& agent : agents) {
    *row++ = {agent.GridX, agent.GridY, agent.PosX, agent.PosY, agent.Heading};
  }
  return ReadOnly(rows);
}

// The picture as an rows x columns x RGB array of its own.
py::array PictureArray(TPythonWorld& world) {
  const TPicture picture = [&world] {
    const auto lock = LockWorld(world);
    return world.Picture();
  }();
  py::array_t<std::uint8_t> rgb({picture.Height, picture.Width, 3});
  std::uint8_t* out = rgb.mutable_data();
  for (const std::uint32_t pixel : picture.Pixels) {
    *out++ = static_cast<std::uint8_t>(pixel >> 16);
    *out++ = static_cast<std::uint8_t>(pixel >> 8);
    *out++ = static_cast<std::uint8_t>(pixel);
  }
  return ReadOnly(rgb);
}

Extended Extreme(TPythonWorld& world, Extended TWorld::*extreme) {
  const auto lock = LockWorld(world);
  return world.State().*extreme;
}

// --- Runs and sweeps. ---

std::string Status(const TRunOutcome& outcome) {
  return outcome.Failure.empty() ? "ok" : outcome.Failure;
}

// A run of trevolin-batch with the measures sampled every every steps and after
// the last completed one: the samples, the steps completed and the status.
py::tuple SampledRun(std::int32_t steps, std::int32_t every, const py::kwargs& keywords) {
  std::vector<std::string> args = WorldArguments(keywords);
  args.push_back("--steps=" + std::to_string(steps));
  TBatchOptions options = ParseOptions(args);
  options.Every = WholeNumber("every", std::to_string(every), 1, INT32_MAX);
  std::vector<TMeasures> samples;
  TRunOutcome outcome;
  {
    const py::gil_scoped_release release;
    TWorldRun run(options, *options.Seed, TPlacement::InPlace, TPlacement::Whole);
    run.SampleTo([&samples](const TMeasures& sample) { samples.push_back(sample); });
    outcome = run.Run([](std::int32_t) {});
  }
  py::list rows;
  for (const TMeasures& sample : samples) rows.append(MeasuresDict(sample));
  return py::make_tuple(rows, outcome.Last.Step, Status(outcome));
}

// The plan's arguments, checked, and its number of runs.
py::tuple SweepPlan(const py::dict& plan, const py::handle& seeds, const py::handle& firstSeed) {
  const std::vector<std::string> args = PlanArguments(plan, seeds, firstSeed);
  return py::make_tuple(args, TSweepPlan(ParseSweepOptions(args)).Runs());
}

// Run number run of the plan, as trevolin-sweep runs it: its rows of runs.csv
// and timings.csv.
py::tuple SweepRun(const std::vector<std::string>& args, std::int64_t run) {
  const TSweepPlan plan(ParseSweepOptions(args));
  if (run < 0 || run >= plan.Runs()) {
    throw EBadOption("run " + std::to_string(run) + " is not in 0.." + std::to_string(plan.Runs() - 1));
  }
  std::optional<TRunRecord> record;
  {
    const py::gil_scoped_release release;
    record = RunPlanned(plan, run, "", {});
  }
  // The module installs no signal handler of the tools', so no run is cut short.
  if (!record) throw std::runtime_error("run " + std::to_string(run) + " was interrupted");
  return py::make_tuple(record->Row, record->Timing);
}

// The texts of runs.csv, summary.csv and timings.csv of the plan's runs.
py::tuple SweepTables(const std::vector<std::string>& args,
                      const std::map<std::int64_t, std::pair<std::string, std::string>>& rows) {
  const TSweepPlan plan(ParseSweepOptions(args));
  TRunRecords records;
  for (const auto& [run, row] : rows) records[run] = {row.first, row.second, {}};
  return py::make_tuple(RunsCsv(records), SummaryCsv(plan, records), TimingsCsv(records));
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
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const EFileError& e) {
      PyErr_SetString(PyExc_OSError, e.what());
    }
  });

  py::class_<TPythonWorld>(m, "World", R"(A Trevolin world, set up from trevolin-batch's options as keywords:
agents, cell_size, threshold, wiggle, mode, diffuse, noise, dscale, size (a
(width, height) pair or 'WxH') and seed (1). Bad values raise ValueError with
the tool's message.)")
      .def(py::init([](const py::kwargs& keywords) {
        const TBatchOptions options = ParseOptions(WorldArguments(keywords));
        const py::gil_scoped_release release;
        return std::make_unique<TPythonWorld>(options);
      }))
      .def(
          "step",
          [](TPythonWorld& world, std::int32_t n) {
            if (n < 0) throw py::value_error("n: " + std::to_string(n) + " is not 0 or more");
            const py::gil_scoped_release release;
            const std::lock_guard<std::mutex> guard(world.Lock());
            world.Step(n);
          },
          py::arg("n") = 1,
          "Steps n times without holding the GIL; a failed step raises StepError "
          "and leaves the world as it failed.")
      .def(
          "measures",
          [](TPythonWorld& world) {
            const auto lock = LockWorld(world);
            return MeasuresDict(world.Sample());
          },
          "The run's measures after the last completed step; reuse_share and "
          "random_turns count the steps since the previous call.")
      .def("picture", &PictureArray,
           "The picture, (rows, columns, 3) uint8, as trevolin-batch --png draws it.")
      .def(
          "save_png",
          [](TPythonWorld& world, const py::object& path) {
            const std::string file = py::str(py::module_::import("os").attr("fspath")(path));
            const auto lock = LockWorld(world);
            world.SavePng(file);
          },
          py::arg("path"), "Writes the picture as trevolin-batch --png does, byte for byte.")
      .def_property_readonly(
          "values", [](const py::object& self) { return CellView<double>(self, &TPythonWorld::ValueField); },
          "Every cell's value, rows x columns float64: a read-only view of the world's own memory.")
      .def_property_readonly(
          "levels", [](const py::object& self) { return CellView<std::uint8_t>(self, &TPythonWorld::LevelField); },
          "Every cell's grey level 0..255, rows x columns uint8, a read-only view.")
      .def_property_readonly(
          "visited", [](const py::object& self) { return CellView<bool>(self, &TPythonWorld::VisitedField); },
          "Whether an agent has stood on each cell, rows x columns bool, a read-only view.")
      .def_property_readonly(
          "distance",
          [](const py::object& self) { return CellView<std::int32_t>(self, &TPythonWorld::DistanceField); },
          "Each cell's rounded pixel distance to the agent last deposited for, a read-only view.")
      .def_property_readonly("agents", &AgentsArray,
                             "The agents in their order, a read-only copy: grid_x, grid_y, "
                             "pixel_x, pixel_y, heading.")
      .def_property_readonly("step_count", &TPythonWorld::StepCount)
      .def_property_readonly("cols", [](const TPythonWorld& world) { return world.State().Cols; })
      .def_property_readonly("rows", [](const TPythonWorld& world) { return world.State().Rows; })
      .def_property_readonly("global_min",
                             [](TPythonWorld& world) {
                               return static_cast<double>(Extreme(world, &TWorld::GlobalMin));
                             })
      .def_property_readonly("global_max",
                             [](TPythonWorld& world) {
                               return static_cast<double>(Extreme(world, &TWorld::GlobalMax));
                             })
      .def_property_readonly(
          "global_min_text",
          [](TPythonWorld& world) { return ExactText(Extreme(world, &TWorld::GlobalMin)); },
          "The last step's extended minimum exactly, as trevolin-batch's CSV writes it.")
      .def_property_readonly(
          "global_max_text",
          [](TPythonWorld& world) { return ExactText(Extreme(world, &TWorld::GlobalMax)); });

  std::vector<std::string> measures;
  for (const TMeasureColumn& column : SampleColumns()) measures.emplace_back(column.Name);
  m.attr("MEASURES") = py::tuple(py::cast(measures));
  m.def("_run", &SampledRun, py::arg("steps"), py::arg("every"));
  m.def("_sweep_plan", &SweepPlan, py::arg("plan"), py::arg("seeds"), py::arg("first_seed"));
  m.def("_sweep_run", &SweepRun, py::arg("args"), py::arg("run"));
  m.def("_sweep_tables", &SweepTables, py::arg("args"), py::arg("rows"));
}
