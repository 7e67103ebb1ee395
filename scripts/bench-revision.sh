# Sourced by the side-by-side benchmark scripts: an older revision's source in a
# cached folder and builds of it and of the working tree.
#   RevisionSource REV   prints the folder holding REV's files (from `git archive`)
#   BuildTargets SRC BUILD TARGET...   builds the targets of SRC in BUILD, with
#                                      the benchmarks, quietly
bench_cache=${BENCH_COMPARE_CACHE:-${TMPDIR:-/tmp}/trevolin-bench-compare}

RevisionSource() {
  local sha src
  sha=$(git rev-parse --verify "$1^{commit}")
  src="$bench_cache/src-$sha"
  if [ ! -f "$src/CMakeLists.txt" ]; then
    rm -rf "$src"
    mkdir -p "$src"
    git archive "$sha" | tar -x -C "$src"
  fi
  echo "$src"
}

BuildTargets() {
  local src=$1 build=$2
  shift 2
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVOLIN_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "$@" >/dev/null
}
