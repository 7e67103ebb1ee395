#!/usr/bin/env bash
# Takes the README's picture of the window: the program at its defaults, seeded
# so that the trails look alike from one picture to the next, a few seconds into
# its run, on a virtual X display as large as the window.
# screenshot.sh [PNG file [build folder]], by default docs/trevolin.png and build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
picture=$(realpath -m "${1:-docs/trevolin.png}")
build=${2:-build}
scripts/build.sh "$build"
mkdir -p "$(dirname "$picture")"

# Without a window manager the window has no frame and sits at the top-left.
xvfb-run --auto-servernum --server-args="-screen 0 734x455x24" bash -c '
  "$2"/app/trevolin --seed 1 &
  window=$!
  sleep 4
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"
  kill "$window"
' screenshot "$picture" "$build"
echo "$picture"
