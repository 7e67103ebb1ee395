// The running window on the offscreen platform, at its defaults and with
// one-pixel cells: how many steps per second its 1 ms timer delivers, each with
// the repaints that follow it, and how many ticks such a timer delivers at all;
// and at the defaults beside it the same with the measures window open, whose
// charts follow the run (run the two side by side to see what they cost).
// It works the window through its controls only, so scripts/bench-compare.sh
// builds this same file into older revisions too.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include "CellForm.h"

namespace trevolin::bench {
namespace {

constexpr int kRunMilliseconds = 3000;

// Opens the window's measures through the panel's menu, where it has them.
void OpenMeasures(TForm1& form) {
  for (QAction* action : form.findChildren<QAction*>()) {
    if (action->text() == QStringLiteral("Measures")) action->trigger();
  }
}

// Runs a shown window for kRunMilliseconds, a new world of cellSize set up first
// unless it is empty, the measures open if asked, and reports its steps per second.
void RunWindow(benchmark::State& state, const char* cellSize, bool measures = false) {
  for (auto _ : state) {
    TForm1 form;
    form.show();
    if (*cellSize != '\0') {
      form.Edit_size->setText(cellSize);
      form.B_setupClick();
    }
    if (measures) {
      OpenMeasures(form);
      // Its charts made and shown first: the run's steps are counted from here.
      QCoreApplication::processEvents();
    }
    const std::int32_t before = form.World.StepCount;
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(kRunMilliseconds, qApp, &QCoreApplication::quit);
    QApplication::exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    state.counters["steps/s"] = (form.World.StepCount - before) / seconds;
  }
}

void BM_WindowSteps(benchmark::State& state) { RunWindow(state, ""); }
BENCHMARK(BM_WindowSteps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowStepsWithMeasures(benchmark::State& state) { RunWindow(state, "", true); }
BENCHMARK(BM_WindowStepsWithMeasures)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowStepsOnePixelCells(benchmark::State& state) { RunWindow(state, "1"); }
BENCHMARK(BM_WindowStepsOnePixelCells)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ticks a timer set like the window's delivers with nothing to do: the most
// steps per second the window could make.
void BM_BareTimerTicks(benchmark::State& state) {
  for (auto _ : state) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    QElapsedTimer clock;
    clock.start();
    timer.start();
    QTimer::singleShot(kRunMilliseconds, qApp, &QCoreApplication::quit);
    QApplication::exec();
    state.counters["ticks/s"] = ticks / (clock.nsecsElapsed() / 1e9);
  }
}
BENCHMARK(BM_BareTimerTicks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trevolin::bench

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
