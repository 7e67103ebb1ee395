#!/usr/bin/env bash
# Cross-builds the core, the tools and their tests for arm64 (aarch64), without
# the window: build-arm64.sh DIR [cmake options...]
# Its tests run under qemu: ctest --test-dir DIR (QEMU_CPU=neoverse-n1 for a
# NEON-only processor; qemu's default "max" has SVE2).
set -euo pipefail
dir=$1
shift
scripts=$(dirname "$0")
"$scripts/setup-arm64.sh"
cmake -S "$scripts/.." -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$(cd "$scripts/.." && pwd)/cmake/arm64-toolchain.cmake" \
  -DTREVOLIN_EXTENDED=soft -DTREVOLIN_BUILD_PYTHON=OFF -DTREVOLIN_BUILD_BENCH=OFF \
  -DTREVOLIN_BUILD_WINDOW=OFF \
  "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
