#!/usr/bin/env bash
# Builds Trevolin with its benchmarks and runs them all: bench.sh [BUILD_DIR]
# (default build). Pass Google Benchmark options after the folder, for instance
# --benchmark_filter=Deposit.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=${1:-build}
shift $(( $# > 0 ? 1 : 0 ))
scripts/build.sh "$dir" -DTREVOLIN_BUILD_BENCH=ON
"$dir/bench/trevolin_bench" "$@"
QT_QPA_PLATFORM=offscreen "$dir/bench/trevolin_window_bench"
