// What following the measures costs a step: a painted step alone; with a sample
// of every measure after it, which looks at every cell (the visits sorted, the
// trail cells' groups flooded, two passes over the field); and with the window's
// log, which takes the measures of the agents after every step and every
// measure once in TMeasureLog::kIntervalSteps steps. Run the three side by side.
#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "Measures.h"
#include "MeasuresWindow.h"

namespace trevolin::bench {
namespace {

void CountSteps(benchmark::State& state) {
  state.counters["steps/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// Times a painted step followed by follow(world).
template <class TFollow>
void TimeStepAnd(benchmark::State& state, TFollow follow) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), 1);
  bench.Time(state, [&follow](TWorld& world) {
    world.SimStep();
    follow(world);
  });
  CountSteps(state);
}

void BM_PaintedStep(benchmark::State& state) {
  TimeStepAnd(state, [](const TWorld&) {});
}
BENCHMARK(BM_PaintedStep)->Apply(Sizes);

void BM_StepAndFullSample(benchmark::State& state) {
  TMeasureRecorder recorder;
  TimeStepAnd(state, [&recorder](const TWorld& world) {
    recorder.CountStep(world);
    benchmark::DoNotOptimize(recorder.Sample(world));
  });
}
BENCHMARK(BM_StepAndFullSample)->Apply(Sizes);

void BM_StepAndWindowLog(benchmark::State& state) {
  TMeasureLog log;
  TimeStepAnd(state, [&log](const TWorld& world) { log.AfterStep(world); });
}
BENCHMARK(BM_StepAndWindowLog)->Apply(Sizes);

// A sample of every measure alone, of a world some steps old.
void BM_FullSample(benchmark::State& state) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), 1);
  TMeasureRecorder recorder;
  for (auto _ : state) benchmark::DoNotOptimize(recorder.Sample(bench.World));
}
BENCHMARK(BM_FullSample)->Apply(Sizes);

}  // namespace
}  // namespace trevolin::bench
