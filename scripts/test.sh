#!/usr/bin/env bash
# Builds Trevolin with warnings as errors and runs every test; then builds it
# again under AddressSanitizer and UndefinedBehaviorSanitizer and runs them again,
# and last fuzzes the number conversions for a minute. There is no
# ThreadSanitizer build: the step's bands of rows run on oneTBB, whose library is
# not built for it, so it would take the library's own synchronisation for races;
# the threaded passes are checked by comparing 1, 2 and 4 threads instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen

scripts/build.sh build -DTREVOLIN_WERROR=ON
(cd build && ctest --output-on-failure -j "$(nproc)")

scripts/build.sh build-asan -DTREVOLIN_WERROR=ON -DTREVOLIN_SANITIZE=ON -DTREVOLIN_BUILD_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$(nproc)")

scripts/fuzz.sh 60
