#!/usr/bin/env bash
# Installs what building Trevolin for the browser and testing it there needs,
# from Debian's packages: emscripten (with Debian's Node.js), the header-only
# libraries the module compiles in, Chromium with its driver, and Selenium.
set -euo pipefail
packages=(emscripten libboost-dev libhwy-dev libstb-dev chromium chromium-driver python3-selenium python3-pytest python3-pil)
"$(dirname "$0")/install-packages.sh" "${packages[@]}"
