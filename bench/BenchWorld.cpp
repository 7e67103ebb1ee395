#include "BenchWorld.h"

#include <utility>

namespace trevolin::bench {

namespace {

// Steps before timing starts, so that the field and the trails are under way.
constexpr int kWarmSteps = 20;
// A step multiplies the field's spread by about 1.04; well before it could reach
// the double range the world starts anew.
constexpr std::int64_t kStepsPerWorld = 2000;

// The window's parameters but for the cell size and the agent count.
TBatchParameters Settings(std::int32_t cellSize, std::int32_t agents) {
  TBatchParameters parameters;
  parameters.CellSize = cellSize;
  parameters.Agents = agents;
  return parameters;
}

}  // namespace

TBenchWorld::TBenchWorld(std::int32_t cellSize, std::int32_t agents, std::int32_t cores)
    : Host(Settings(cellSize, agents)), World(Host, Random) {
  World.Threads = cores;
  Renew();
}

void TBenchWorld::Renew() {
  World.ClearWorld();
  World.SetupWorld();
  for (int step = 0; step < kWarmSteps; ++step) World.SimStep();
}

void TBenchWorld::KeepYoung(benchmark::State& state) {
  if (++Iterations % kStepsPerWorld != 0) return;
  state.PauseTiming();
  Renew();
  state.ResumeTiming();
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"cell", "agents"})
      ->Args({4, 10})
      ->Args({1, 10})
      ->Args({1, 100})
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

void SizesOnCores(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"cell", "agents", "cores"})->Unit(benchmark::kMicrosecond)->UseRealTime();
  for (const auto& [cellSize, agents] : {std::pair{4, 10}, std::pair{1, 10}, std::pair{1, 100}}) {
    for (const int cores : {1, 2}) benchmark->Args({cellSize, agents, cores});
  }
}

std::int32_t Argument(const benchmark::State& state, int index) {
  return static_cast<std::int32_t>(state.range(index));
}

double TBenchWorld::CellAgents() const {
  return static_cast<double>(World.Cols) * World.Rows * static_cast<double>(World.Agents.size());
}

}  // namespace trevolin::bench
