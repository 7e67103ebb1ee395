#!/usr/bin/env bash
# Builds Trevolin for the browser and serves it on this machine only:
# web.sh [DIR] [PORT] (build-web and 8000 by default). Prints the address to open.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)
dir=${1:-$scripts/../build-web}
port=${2:-8000}
"$scripts/build-web.sh" "$dir"
echo "Trevolin: http://127.0.0.1:$port/"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir"
