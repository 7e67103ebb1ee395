# Cross-builds for arm64 (aarch64) on a Debian amd64 host with multiarch:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/arm64-toolchain.cmake
# scripts/setup-arm64.sh installs the compiler, qemu and the :arm64 packages;
# scripts/build-arm64.sh configures and builds with this file.
#
# The libraries come from Debian's :arm64 packages under /usr/lib/aarch64-linux-gnu,
# their headers from /usr/include(/aarch64-linux-gnu), so the "sysroot" is / and
# CMake's library architecture, taken from the compiler, picks the arm64 files.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Programs (compilers, moc, rcc, uic, ffmpeg ...) are the host's; libraries,
# headers and CMake packages only the target's. With the root "/" and
# CMAKE_LIBRARY_ARCHITECTURE, find_library and find_package look in
# /usr/lib/aarch64-linux-gnu first and never at the amd64 libraries in
# /usr/lib/x86_64-linux-gnu.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config for the target: pkgconf:arm64 ships the wrapper with the arm64
# search path; the environment below keeps a plain pkg-config right too.
find_program(TREVOLIN_ARM64_PKG_CONFIG aarch64-linux-gnu-pkg-config)
if(TREVOLIN_ARM64_PKG_CONFIG)
  set(PKG_CONFIG_EXECUTABLE ${TREVOLIN_ARM64_PKG_CONFIG} CACHE FILEPATH "pkg-config for arm64")
endif()
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Test programs run under user-mode emulation: gtest_discover_tests lists the
# tests through it, and ctest runs add_test(COMMAND <target>) through it.
# No -L is needed: libc6:arm64 puts the arm64 loader at /lib/ld-linux-aarch64.so.1.
# Programs that the tests start themselves (trevolin-batch ...) run through
# binfmt_misc instead, which scripts/setup-arm64.sh registers. qemu's default
# processor is "max": SVE2 with 512-bit vectors, where Highway picks SVE2;
# QEMU_CPU=neoverse-n1 in the environment gives a NEON-only processor, and
# QEMU_CPU=max,sve-default-vector-length=16 SVE2 with 128-bit vectors.
find_program(TREVOLIN_QEMU_AARCH64 qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TREVOLIN_QEMU_AARCH64})

# Debian's Qt 6.4 is built natively for each architecture, so it needs no
# QT_HOST_PATH: its arm64 CMake packages (qt6-base-dev:arm64) name moc, rcc and
# uic at /usr/lib/qt6/libexec, which is qt6-base-dev-tools, Multi-Arch: foreign,
# installed for amd64 only. Where the amd64 Qt's own CMake packages are there
# (qt6-base-dev:amd64), QT_HOST_PATH points Qt's lookups of its tool packages
# (Qt6CoreTools ...) at them; both ways give the same amd64 moc, rcc and uic.
if(EXISTS /usr/lib/x86_64-linux-gnu/cmake/Qt6CoreTools)
  set(QT_HOST_PATH /usr CACHE PATH "The host (amd64) Qt")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The host Qt's CMake packages")
endif()

# Multiplications stay unfused, as on amd64: x86-64's baseline has no FMA, but
# every arm64 processor has fmadd, and GCC contracts a*b+c into it by default in
# C++ even under -std=c++20. Without this, arm64 would round differently from
# amd64 everywhere outside ExactLanes.cpp, which already says -ffp-contract=off.
set(CMAKE_C_FLAGS_INIT -ffp-contract=off)
set(CMAKE_CXX_FLAGS_INIT -ffp-contract=off)
