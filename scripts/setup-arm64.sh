#!/usr/bin/env bash
# Installs what cross-building Trevolin for arm64 (aarch64) and running its tests
# under qemu needs, from Debian's packages, beside the amd64 ones that
# scripts/setup.sh installs. Quiet and quick when everything is there already.
# See cmake/arm64-toolchain.cmake and scripts/build-arm64.sh.
set -euo pipefail

host=$(dpkg --print-architecture)
# The host's: the cross compiler, qemu, and the amd64 Qt whose moc, rcc and uic
# the arm64 build runs.
host_packages=(
  crossbuild-essential-arm64 qemu-user-static cmake make
  "qt6-base-dev:$host" qt6-base-dev-tools
)
# The target's: what the core, the pictures, the tools, the window and the tests
# link, and pkg-config's arm64 wrapper. Boost is header-only here. All of these
# are Multi-Arch: same and install beside their amd64 twins; python3-dev:arm64
# and ffmpeg:arm64 would not (they replace the amd64 ones), and are not needed.
target_packages=(
  qt6-base-dev:arm64 qt6-charts-dev:arm64 libxcb1-dev:arm64
  libtbb-dev:arm64 libhwy-dev:arm64 libboost-dev:arm64 libgtest-dev:arm64
  pkgconf:arm64
)

# The :arm64 libraries must be of the very versions of their amd64 twins, so
# this may upgrade amd64 packages (libc6, zlib1g ...) to the mirror's current
# ones. Postinst scripts of arm64 packages that run arm64 programs (glib's) may
# print "Exec format error" when qemu is not registered yet: harmless.
"$(dirname "$0")/install-packages.sh" "${host_packages[@]}" "${target_packages[@]}"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# Test programs that start other arm64 programs (the tools' tests start
# trevolin-batch and trevolin-sweep) need the kernel to hand arm64 binaries to
# qemu: binfmt_misc. Registered here when the machine allows it, until reboot.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  if [ ! -e "$binfmt/register" ]; then
    $sudo mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || true
  fi
  if [ -e "$binfmt/register" ]; then
    grep -v '^#' /usr/lib/binfmt.d/qemu-aarch64.conf | $sudo tee "$binfmt/register" >/dev/null 2>&1 || true
  fi
  if [ ! -e "$binfmt/qemu-aarch64" ]; then
    echo "setup-arm64.sh: could not register qemu-aarch64 with binfmt_misc;" \
         "tests that start arm64 programs will fail with 'Exec format error'" >&2
  fi
fi
