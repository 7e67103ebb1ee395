#!/usr/bin/env bash
# Runs per second of trevolin-sweep: a plan of 40 default runs of 1,000 steps,
# with --jobs 1 and with --jobs 2. bench-sweep.sh [BUILD_DIR] (default build)
# builds the program there first. A benchmark, not a test: run it on idle cores.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
scripts/build.sh "$dir" >/dev/null
sweep="$dir/tools/trevolin-sweep"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds_of() {
  "$sweep" --steps 1000 --seeds 40 --jobs "$1" --out "$work/jobs$1" 2>/dev/null |
    sed -n 's/^wall time: \(.*\) s$/\1/p'
}

one=$(seconds_of 1)
two=$(seconds_of 2)
echo "40 default runs of 1000 steps on $(nproc) cores"
awk -v one="$one" -v two="$two" 'BEGIN {
  printf "--jobs 1: %.2f s, %.2f runs/s\n", one, 40 / one
  printf "--jobs 2: %.2f s, %.2f runs/s\n", two, 40 / two
  printf "time with 2 jobs / time with 1: %.2f\n", two / one
}'
