#!/usr/bin/env bash
# Installs what building Trevolin for the browser and testing it there needs,
# from Debian's packages: emscripten (with Debian's Node.js), the header-only
# libraries the module compiles in, Chromium with its driver, and Selenium.
set -euo pipefail
packages=(emscripten libboost-dev libhwy-dev libstb-dev chromium chromium-driver python3-selenium python3-pytest python3-pil)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
