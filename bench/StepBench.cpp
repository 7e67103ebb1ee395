// Whole steps: with the fast deposit on one and on two cores and with the direct
// deposit; the step of a batch run that writes no picture, which leaves the
// painting out, on the lanes and plainly, alone and in the batch tool's own run
// loop; and at the defaults the repaint the window does after a step, with the
// step and alone.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <array>
#include <chrono>
#include <vector>

#include "BatchOptions.h"
#include "BenchWorld.h"
#include "ExactLanes.h"
#include "RasterLayer.h"
#include "WorldRun.h"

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

void BM_StepUnpainted(benchmark::State& state) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), Argument(state, 2));
  bench.World.Painting = false;
  bench.Time(state, [](TWorld& world) { world.SimStep(); });
  CountSteps(state);
}
BENCHMARK(BM_StepUnpainted)->Apply(SizesOnCores);

// The step as trevolin-batch takes it, writing no file: TWorldRun's loop with
// its measures and its hook after every step, the world unpainted. Each
// iteration is a run from its setup; the time is that of one step, averaged over
// the steps after the first kRunWarmSteps, so that the setup stays out of it.
// Its counters tell how many lanes of each kernel a step hands to Extended.
// The lanes that fell back to the Extended evaluation so far, by kernel.
std::array<std::uint64_t, kLaneKernels> Fallbacks() {
  std::array<std::uint64_t, kLaneKernels> fallbacks{};
  for (std::size_t kernel = 0; kernel < kLaneKernels; ++kernel) {
    fallbacks[kernel] = LaneCounts(static_cast<TLaneKernel>(kernel)).Fallbacks;
  }
  return fallbacks;
}

// The fallbacks since before, per step of the run's steps, as counters.
void CountFallbacks(benchmark::State& state, const std::array<std::uint64_t, kLaneKernels>& before,
                    std::int64_t steps) {
  const std::array<std::uint64_t, kLaneKernels> after = Fallbacks();
  const char* names[kLaneKernels] = {"deposit fallbacks/step", "diffuse fallbacks/step",
                                     "levels fallbacks/step"};
  for (std::size_t kernel = 0; kernel < kLaneKernels; ++kernel) {
    state.counters[names[kernel]] = static_cast<double>(after[kernel] - before[kernel]) / steps;
  }
}

void BM_BatchRunStep(benchmark::State& state) {
  constexpr std::int32_t kRunWarmSteps = 20;
  constexpr std::int32_t kTimedSteps = 200;
  TBatchOptions options;
  options.Parameters.CellSize = Argument(state, 0);
  options.Parameters.Agents = Argument(state, 1);
  options.Steps = kRunWarmSteps + kTimedSteps;
  const std::array<std::uint64_t, kLaneKernels> before = Fallbacks();
  for (auto _ : state) {
    TWorldRun run(options, 1, TPlacement::Whole, TPlacement::Whole);
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point end;
    run.Run([&](std::int32_t step) {
      if (step == kRunWarmSteps) start = std::chrono::steady_clock::now();
      if (step == options.Steps) end = std::chrono::steady_clock::now();
    });
    state.SetIterationTime(std::chrono::duration<double>(end - start).count() / kTimedSteps);
  }
  CountSteps(state);
  CountFallbacks(state, before, state.iterations() * options.Steps);
}
BENCHMARK(BM_BatchRunStep)
    ->ArgNames({"cell", "agents"})
    ->Args({4, 10})
    ->Args({1, 10})
    ->Args({1, 100})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(5);

// The unpainted step with every addition in Extended: the plain evaluation
// the lanes are measured against in one program.
void BM_StepUnpaintedPlain(benchmark::State& state) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), 1);
  bench.World.Painting = false;
  bench.World.Lanes = false;
  bench.Time(state, [](TWorld& world) { world.SimStep(); });
  CountSteps(state);
}
BENCHMARK(BM_StepUnpaintedPlain)->Apply(Sizes);

void BM_StepDirectDeposit(benchmark::State& state) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), 1);
  bench.World.DepositSettings.Direct = true;
  bench.Time(state, [](TWorld& world) { world.SimStep(); });
  CountSteps(state);
}
BENCHMARK(BM_StepDirectDeposit)->Apply(Sizes);

// The repaint after a step, as the window's panel does it: the two layers
// composed and drawn onto the panel's image.
class TRepaint {
 public:
  void operator()(const TWorld& world) {
    // A fresh world has fresh layers.
    const auto& cells = dynamic_cast<const TRasterLayer&>(*world.CellLayer);
    const auto& agents = dynamic_cast<const TRasterLayer&>(*world.AgentLayer);
    ComposeLayers(cells, agents, Composed);
    const QImage picture(reinterpret_cast<const uchar*>(Composed.data()), cells.Width(),
                         cells.Height(), static_cast<qsizetype>(cells.Width()) * 4,
                         QImage::Format_RGB32);
    QPainter painter(&Panel);
    painter.drawImage(0, 0, picture);
    painter.end();
    benchmark::DoNotOptimize(Panel.constBits());
  }

 private:
  QImage Panel{404, 404, QImage::Format_RGB32};
  std::vector<std::uint32_t> Composed;
};

void BM_StepAndRepaint(benchmark::State& state) {
  TBenchWorld bench(4, 10, 2);
  TRepaint repaint;
  bench.Time(state, [&](TWorld& world) {
    world.SimStep();
    repaint(world);
  });
  CountSteps(state);
}
BENCHMARK(BM_StepAndRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The repaint alone, of a world some steps old.
void BM_Repaint(benchmark::State& state) {
  TBenchWorld bench(4, 10, 2);
  TRepaint repaint;
  for (auto _ : state) repaint(bench.World);
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace trevolin::bench
