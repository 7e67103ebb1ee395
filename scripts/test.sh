#!/usr/bin/env bash
# Builds Trevolin with warnings as errors and runs every test; builds it again
# with the soft kind of Extended, runs the core's and the tools' tests there and
# holds its batch tool to the x87 build's, file for file; builds it for the
# browser, holds its Node entry to the x87 build's batch tool the same way and
# tests the page in Chromium; builds it again under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test again;
# cross-builds it for arm64 and runs its tests under qemu against the x86 build;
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

# The soft Extended on this x86 machine, where the x87 unit can vouch for it,
# with the browser's lanes (Highway's portable target, no fused multiply-add).
scripts/build.sh build-soft -DTREVOLIN_WERROR=ON -DTREVOLIN_EXTENDED=soft \
  -DTREVOLIN_PORTABLE_LANES=ON \
  -DTREVOLIN_BUILD_WINDOW=OFF -DTREVOLIN_BUILD_PYTHON=OFF -DTREVOLIN_BUILD_BENCH=OFF
(cd build-soft && ctest --output-on-failure -j "$(nproc)" -E Sweep)
scripts/compare-builds.sh build/tools/trevolin-batch build-soft/tools/trevolin-batch

# The browser's build: its Node entry over the same table (pictures pixel for
# pixel: its PNG encoder is another), then the page itself in Chromium.
scripts/build-web.sh build-web -DTREVOLIN_WERROR=ON
scripts/compare-builds.sh build/tools/trevolin-batch build-web/batch.mjs --runner node --pixels \
  --host-long-double
TREVOLIN_WEB_DIR=build-web TREVOLIN_BATCH=build/tools/trevolin-batch \
  /usr/bin/python3 -m pytest -q tests/web

scripts/build.sh build-asan -DTREVOLIN_WERROR=ON -DTREVOLIN_SANITIZE=ON -DTREVOLIN_BUILD_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$(nproc)")

scripts/build-arm64.sh build-arm64 -DTREVOLIN_WERROR=ON
scripts/test-arm64.sh build-arm64 build

scripts/fuzz.sh 60
