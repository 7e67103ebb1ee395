#!/usr/bin/env bash
# Times revision REV against the working tree, side by side:
#   bench-compare.sh REV [ROUNDS] [BENCHMARK_FILTER]
# Builds REV (from `git archive`, in a cached folder) and the working tree (in
# build-bench) with the benchmarks only; the window's benchmark is the working
# tree's in both, as it works the window through its controls alone. Then it runs
# each benchmark program of both
# in turn ROUNDS times (default 3), three repetitions a time, and prints for every
# benchmark the median of all its repetitions, old and new, and the ratio.
# Times are real times; the window's benchmarks run a fixed time and are measured
# by their steps or ticks per second. A benchmark the old revision lacks is
# reported as missing. BENCHMARK_FILTER is Google Benchmark's regular expression.
set -euo pipefail
cd "$(dirname "$0")/.."
rev=${1:?usage: bench-compare.sh REV [ROUNDS] [BENCHMARK_FILTER]}
rounds=${2:-3}
filter=${3:-.}
scripts/setup.sh

source scripts/bench-revision.sh

old_sha=$(git rev-parse --verify "$rev^{commit}")
old_src=$(RevisionSource "$rev")
old_build="$bench_cache/build-$old_sha"
new_build=build-bench
programs=(trevolin_bench trevolin_window_bench)
cp bench/WindowBench.cpp "$old_src/bench/WindowBench.cpp"

# Only the benchmark programs: the tests would double the build time.
echo "Building $rev ($old_sha) in $old_build and the working tree in $new_build" >&2
BuildTargets "$old_src" "$old_build" "${programs[@]}"
BuildTargets . "$new_build" "${programs[@]}"

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
export QT_QPA_PLATFORM=offscreen
for round in $(seq "$rounds"); do
  for side in old new; do
    dir=$old_build
    [ "$side" = new ] && dir=$new_build
    for program in "${programs[@]}"; do
      echo "Round $round/$rounds: $side $program" >&2
      out="$results/$side-$program-$round"
      "$dir/bench/$program" --benchmark_filter="$filter" --benchmark_repetitions=3 \
        --benchmark_out="$out.json" --benchmark_out_format=json >"$out.log" 2>&1 ||
        { cat "$out.log" >&2; exit 1; }
    done
  done
done

# Every repetition of every round: name -> list of figures, then the medians.
jq -n -r --slurpfile old <(cat "$results"/old-*.json) --slurpfile new <(cat "$results"/new-*.json) '
  def figure: if .["steps/s"] != null and (.name | test("^BM_Window|^BM_BareTimer"))
              then {value: .["steps/s"], unit: "steps/s", higher: true}
              elif .["ticks/s"] != null
              then {value: .["ticks/s"], unit: "ticks/s", higher: true}
              else {value: .real_time, unit: .time_unit, higher: false} end;
  def median: sort | if length % 2 == 1 then .[length / 2 | floor]
                     else (.[length / 2 - 1] + .[length / 2]) / 2 end;
  def runs: [.[].benchmarks[] | select(.run_type == "iteration")
             | {name: (.name | sub("/repeats:[0-9]+$"; "") | sub("/real_time$"; "")
                            | sub("/iterations:1$"; "")), figure: figure}]
            | group_by(.name)
            | map({key: .[0].name, value: {median: ([.[].figure.value] | median),
                                           unit: .[0].figure.unit, higher: .[0].figure.higher}})
            | from_entries;
  def fmt: . * 1000 | round / 1000 | tostring;
  ($old | runs) as $o | ($new | runs) as $n
  | "benchmark\told\tnew\tunit\tnew vs old",
    ($n | to_entries | sort_by(.key)[] | .key as $k | .value as $v
     | if $o[$k] == null then "\($k)\tmissing\t\($v.median | fmt)\t\($v.unit)\t-"
       else (if $v.higher then $v.median / $o[$k].median else $o[$k].median / $v.median end) as $r
            | "\($k)\t\($o[$k].median | fmt)\t\($v.median | fmt)\t\($v.unit)\t\($r * 100 | round / 100)x"
       end)
' | column -t -s $'\t'
