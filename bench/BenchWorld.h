// A world for the benchmarks: the window's settings but for the cell size and the
// agent count, a fixed seed so that every run times the same work, and a fresh
// world now and then so that no field grows near the double range.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "BatchHost.h"
#include "RandomGenerator.h"
#include "World.h"

namespace trevolin::bench {

class TBenchWorld {
  // Before World, which keeps references to them.
  TBatchHost Host;
  TRandomGenerator Random{1};

 public:
  // A world of cellSize pixels per cell, agents agents, its passes on cores
  // threads, already some steps old.
  TBenchWorld(std::int32_t cellSize, std::int32_t agents, std::int32_t cores);

  TWorld World;

  // Times operation(World) once per iteration.
  template <class TOperation>
  void Time(benchmark::State& state, TOperation operation) {
    for (auto _ : state) {
      operation(World);
      KeepYoung(state);
    }
  }
  // Call once per iteration; every so many it sets a fresh world up, untimed.
  void KeepYoung(benchmark::State& state);
  // The number of cells times the number of agents: the additions of a deposit.
  double CellAgents() const;

 private:
  void Renew();

  std::int64_t Iterations = 0;
};

// The sizes the world benchmarks run at: the window's defaults, and cell size 1
// with 10 and with 100 agents; arguments cell size and agent count.
void Sizes(benchmark::internal::Benchmark* benchmark);
// The same sizes each on one and on two cores; a third argument, the cores.
void SizesOnCores(benchmark::internal::Benchmark* benchmark);

// Argument index of the running benchmark.
std::int32_t Argument(const benchmark::State& state, int index);

}  // namespace trevolin::bench
