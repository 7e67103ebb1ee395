// Deposit: from the tables on one and on two cores, by the direct evaluation of
// every distance and root, and the bare additions that no deposit can avoid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Arithmetic.h"
#include "BenchWorld.h"

namespace trevolin::bench {
namespace {

void CountUpdates(benchmark::State& state, double cellAgents) {
  state.counters["updates/s"] =
      benchmark::Counter(cellAgents, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Deposit(benchmark::State& state) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), Argument(state, 2));
  bench.Time(state, [](TWorld& world) { world.Deposit(); });
  CountUpdates(state, bench.CellAgents());
}
BENCHMARK(BM_Deposit)->Apply(SizesOnCores);

void BM_DepositDirect(benchmark::State& state) {
  TBenchWorld bench(Argument(state, 0), Argument(state, 1), 1);
  bench.World.DepositSettings.Direct = true;
  bench.Time(state, [](TWorld& world) { world.Deposit(); });
  CountUpdates(state, bench.CellAgents());
}
BENCHMARK(BM_DepositDirect)->Apply(Sizes);

// The floor of any deposit: per cell and agent one extended growth, loaded from
// memory, added to the cell's value and the sum stored as double; row by row, so
// that the values stay in the cache as in the deposit.
void BM_BareAdditions(benchmark::State& state) {
  const std::int32_t agents = Argument(state, 1);
  const std::int32_t count = Round(Extended{404.0} / Argument(state, 0));  // columns and rows
  std::vector<double> row(static_cast<std::size_t>(count), 1.0);
  std::vector<Extended> growth(static_cast<std::size_t>(count));
  for (std::size_t x = 0; x < growth.size(); ++x) growth[x] = SquareRootOf(x * ExtendedFromBits({0xCCCCCCCCCCCCCCCDu, 0x3FFB}));  // 0.1
  for (auto _ : state) {
    for (std::int32_t y = 0; y < count; ++y) {
      for (std::int32_t agent = 0; agent < agents; ++agent) {
        for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<double>(row[x] + growth[x]);
        // Keeps the agents' passes apart, as they are in the deposit.
        benchmark::ClobberMemory();
      }
    }
    benchmark::DoNotOptimize(row.data());
  }
  CountUpdates(state, static_cast<double>(count) * count * agents);
}
BENCHMARK(BM_BareAdditions)->Apply(Sizes);

}  // namespace
}  // namespace trevolin::bench
