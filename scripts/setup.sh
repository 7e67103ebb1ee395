#!/usr/bin/env bash
# Installs what building, running and testing Trevolin needs from Debian's
# packages. Quiet and quick when everything is there already.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtbb-dev libboost-math-dev
  xvfb xauth openbox libxcb1-dev fonts-dejavu-core fonts-dejavu-extra x11-apps netpbm
  clang-14 libclang-rt-14-dev
  parallel jq bsdextrautils
  libhwy-dev qt6-charts-dev libqt6opengl6-dev ffmpeg
  pybind11-dev python3-dev python3-numpy python3-pandas python3-distributed
  python3-pytest python3-nbclient python3-nbformat python3-ipykernel
  python3-matplotlib python3-scipy python3-pil
  python3-setuptools python3-build python3-wheel python3-venv python3-pip mypy
)

"$(dirname "$0")/install-packages.sh" "${packages[@]}"
