#!/usr/bin/env bash
# Builds Trevolin and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
exec build/app/trevolin
