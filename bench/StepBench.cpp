// Whole steps: with the fast deposit on one and on two cores and with the direct
// deposit; and a step at the defaults with the repaint the window does after it.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <vector>

#include "BenchWorld.h"
#include "RasterLayer.h"

namespace trevolin::bench {
namespace {

void CountSteps(benchmark::State& state) {
  state.counters["steps/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Step(benchmark::State& state) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), Argument(state, 2));
  bench.Time(state, [](TWorld& world) { world.SimStep(); });
  CountSteps(state);
}
BENCHMARK(BM_Step)->Apply(SizesOnCores);

void BM_StepDirectDeposit(benchmark::State& state) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), 1);
  bench.World.DepositSettings.Direct = true;
  bench.Time(state, [](TWorld& world) { world.SimStep(); });
  CountSteps(state);
}
BENCHMARK(BM_StepDirectDeposit)->Apply(Sizes);

// A step and the repaint after it, as the window's panel does it: the two layers
// composed and drawn onto the panel's image.
void BM_StepAndRepaint(benchmark::State& state) {
  TBenchWorld bench(4, 10, 2);
  QImage panel(404, 404, QImage::Format_RGB32);
  std::vector<std::uint32_t> composed;
  bench.Time(state, [&](TWorld& world) {
    world.SimStep();
    // A fresh world has fresh layers.
    const auto& cells = dynamic_cast<const TRasterLayer&>(*world.CellLayer);
    const auto& agents = dynamic_cast<const TRasterLayer&>(*world.AgentLayer);
    ComposeLayers(cells, agents, composed);
    const QImage picture(reinterpret_cast<const uchar*>(composed.data()), cells.Width(),
                         cells.Height(), static_cast<qsizetype>(cells.Width()) * 4,
                         QImage::Format_RGB32);
    QPainter painter(&panel);
    painter.drawImage(0, 0, picture);
    painter.end();
    benchmark::DoNotOptimize(panel.constBits());
  });
  CountSteps(state);
}
BENCHMARK(BM_StepAndRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace trevolin::bench
