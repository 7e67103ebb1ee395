#!/usr/bin/env bash
# Fuzzes the number conversions with libFuzzer for the given number of seconds
# (default 60). Needs clang-14 and libclang-rt-14-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
mkdir -p build-fuzz/corpus
clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isim -Itests/sim \
  sim/NumberConversion.cpp sim/Arithmetic.cpp sim/Errors.cpp sim/ExtendedDecimal.cpp \
  tests/fuzz/ConversionFuzz.cpp \
  -o build-fuzz/conversion_fuzz
printf '0,04' > build-fuzz/corpus/seed-comma
printf ' -1.5e+3 ' > build-fuzz/corpus/seed-dot
printf '2147483647' > build-fuzz/corpus/seed-int
build-fuzz/conversion_fuzz -artifact_prefix=build-fuzz/ -max_total_time="$seconds" -max_len=64 -print_final_stats=1 \
  build-fuzz/corpus 2>&1 | tail -n 5
