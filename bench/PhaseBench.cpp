// The phases of a step on their own: Diffuse, Render (with the FindExtremes it
// needs) and the move phase, each on the threads a world takes by default, as in
// a step of the window. Deposit has its own file.
#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "Calcer.h"

namespace trevolin::bench {
namespace {

void BM_Diffuse(benchmark::State& state) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), 1);
  bench.Time(state, [](TWorld& world) {
    Diffuse(world.Cols, world.Rows, world.Limbo, 0.04, world.Cells, world.Threads);
  });
}

void BM_Render(benchmark::State& state) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), 1);
  bench.Time(state, [](TWorld& world) {
    world.FindExtremes();
    world.Render();
  });
}

void BM_MoveAgents(benchmark::State& state) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), 1);
  bench.Time(state, [](TWorld& world) { world.MoveAgents(); });
}

BENCHMARK(BM_Diffuse)->Apply(Sizes);
BENCHMARK(BM_Render)->Apply(Sizes);
BENCHMARK(BM_MoveAgents)->Apply(Sizes);

}  // namespace
}  // namespace trevolin::bench
