#!/usr/bin/env bash
# The browser build's speed beside trevolin-batch's, its lanes' fallbacks and its
# size: bench-web.sh WEB-DIR BATCH [ROUNDS]. Builds nothing: WEB-DIR comes from
# build-web.sh, BATCH is a native trevolin-batch.
set -euo pipefail
dir=$(realpath "$1")
batch=$(realpath "$2")
rounds=${3:-3}
bench=$(cd "$(dirname "$0")/../bench/web" && pwd)
/usr/bin/python3 "$bench/speed.py" "$dir" "$batch" "$rounds"
node "$bench/fallbacks.mjs" "$dir" 3000
node "$bench/fallbacks.mjs" "$dir" 300 --cell-size=1
echo "trevolin.wasm: $(stat -c %s "$dir/trevolin.wasm") bytes, $(gzip -9 -c "$dir/trevolin.wasm" | wc -c) gzipped;" \
  "trevolin.js: $(stat -c %s "$dir/trevolin.js") bytes, $(gzip -9 -c "$dir/trevolin.js" | wc -c) gzipped"
