#!/usr/bin/env bash
# Builds Trevolin and starts the window; arguments go to the program
# (scripts/run.sh --seed 42).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
exec build/app/trevolin "$@"
