#!/usr/bin/env bash
# Runs the arm64 build's tests under qemu, on a NEON processor such as a
# Raspberry Pi's, and holds its batch tool to the x86 build's:
#   test-arm64.sh ARM64-DIR X86-DIR
# ARM64-DIR is a tree of scripts/build-arm64.sh, X86-DIR one of scripts/build.sh.
# Runs the core's tests but for the longest runs, which the soft build on x86
# runs whole (under emulation each would take an hour), the tools' tests that
# need no display, and the light table of batch runs, every file byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
arm=$(realpath "$1")
x86=$(realpath "$2")
scripts/setup-arm64.sh

export QEMU_CPU=neoverse-n1
export QT_QPA_PLATFORM=offscreen
long_runs='DefaultsToTheOverflow|ADefaultRunEndsWithTheOverflow|LongRun|Teardown|Crowd|ConversionCorpus'
# A film's encoder, ffmpeg, fails to start from a program under qemu's user mode.
films='Film'
(cd "$arm" && ctest --output-on-failure -j "$(nproc)" -E "$long_runs|$films|Sweep")
scripts/compare-builds.sh "$x86/tools/trevolin-batch" "$arm/tools/trevolin-batch" --light \
  --runner "qemu-aarch64-static -cpu neoverse-n1" --host-long-double
