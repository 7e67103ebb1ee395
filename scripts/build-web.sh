#!/usr/bin/env bash
# Builds Trevolin for the browser into DIR as static files any web server can
# host: build-web.sh DIR [cmake options...]. DIR/index.html is the page;
# `node DIR/batch.mjs OPTIONS` runs trevolin-batch on the same module.
set -euo pipefail
dir=$1
shift
scripts=$(cd "$(dirname "$0")" && pwd)
"$scripts/setup-web.sh"
# Debian's emscripten finds its acorn among Debian's Node.js modules, which a
# Node.js from elsewhere does not look in.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$scripts/.." -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTREVOLIN_EXTENDED=soft \
  "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target trevolin_web
