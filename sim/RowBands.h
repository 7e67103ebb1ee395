// Passes over the grid split into bands of rows that run at once on oneTBB's
// threads, which live as long as the program and sleep between the passes; the
// calling thread takes any band no other thread has taken, so a busy machine
// never leaves it waiting for a thread to start. A band touches only its own
// rows' cells, so the outcome is the plain pass's whatever the number of bands;
// a pass that can fail keeps the plain pass's failure too. A build without
// threads (the browser's) runs the bands one after another, with the same outcome.
#pragma once

#if !TREVOLIN_NO_THREADS
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>

namespace trevolin {

// How many bands rows are split into for threads threads: one for each, at most
// one per row, at least one. The bands run on as many cores as there are.
inline std::int32_t BandCount(std::int32_t rows, std::int32_t threads) {
  return std::max(std::min(threads, rows), 1);
}

// The first row of band index of count bands over rows rows; band count ends at rows.
inline std::int32_t BandStart(std::int32_t rows, std::int32_t index, std::int32_t count) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(rows) * index / count);
}

// Runs pass(first, end, band) over rows first..end-1 for every band of rows, band
// counting from 0, the bands at once. A failure of any band is raised once every
// band is done; that of the first band that failed.
template <class TPass>
void ForEachBand(std::int32_t rows, std::int32_t threads, TPass&& pass) {
  const std::int32_t bands = BandCount(rows, threads);
  if (bands == 1) {
    pass(0, rows, 0);
    return;
  }
  std::mutex failureLock;
  std::exception_ptr failure;
  std::int32_t failedBand = bands;
  auto runBand = [&](std::int32_t band) {
    try {
      pass(BandStart(rows, band, bands), BandStart(rows, band + 1, bands), band);
    } catch (...) {
      const std::lock_guard lock(failureLock);
      if (band < failedBand) {
        failedBand = band;
        failure = std::current_exception();
      }
    }
  };
#if TREVOLIN_NO_THREADS
  for (std::int32_t band = 0; band < bands; ++band) runBand(band);
#else
  tbb::parallel_for(
      tbb::blocked_range<std::int32_t>(0, bands, 1),
      [&](const tbb::blocked_range<std::int32_t>& range) {
        for (std::int32_t band = range.begin(); band != range.end(); ++band) runBand(band);
      },
      tbb::simple_partitioner());
#endif
  if (failure) std::rethrow_exception(failure);
}

// Runs pass(first, end) over all rows with the outcome of pass(0, rows): the same
// cells changed and, should a cell fail, the same failure at the same cell with
// the cells before it changed and none after. canFail(first, end) tells ahead
// whether pass might fail on those rows, erring towards yes. All bands ask it at
// once; the bands before the first that might fail then run at once, and from
// that band on the rows run as one plain pass in row order.
template <class TCanFail, class TPass>
void ForEachBandInRowOrder(std::int32_t rows, std::int32_t threads, TCanFail&& canFail,
                           TPass&& pass) {
  const std::int32_t bands = BandCount(rows, threads);
  if (bands == 1) {
    pass(0, rows);
    return;
  }
  std::atomic<std::int32_t> firstDoubtful = bands;
  ForEachBand(rows, bands, [&](std::int32_t first, std::int32_t end, std::int32_t band) {
    if (!canFail(first, end)) return;
    std::int32_t known = firstDoubtful.load();
    while (band < known && !firstDoubtful.compare_exchange_weak(known, band)) {
    }
  });
  const std::int32_t sure = firstDoubtful.load();
  const std::int32_t sureRows = BandStart(rows, sure, bands);
  ForEachBand(sureRows, sure, [&](std::int32_t first, std::int32_t end, std::int32_t) {
    pass(first, end);
  });
  if (sure < bands) pass(sureRows, rows);
}

}  // namespace trevolin
