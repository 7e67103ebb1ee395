#!/usr/bin/env bash
# Per-step processor time of trevolin-batch, older revisions against the working
# tree, side by side:
#   bench-batch.sh REV[,REV...] [ROUNDS] [CELL_SIZE AGENTS STEPS]...
# Builds each REV's trevolin-batch (from `git archive`, in the cached folders
# bench-compare.sh uses) and the working tree's (in build-bench). A step's time
# is ((STEPS + 1 steps) - (1 step)) / STEPS of the program's user and system
# time, so that the setup stays out of it. The programs take turns, ROUNDS times
# (default 5); for every size it prints each one's median in ms and the working
# tree's speed against each REV (its median time over the working tree's).
# Without sizes: cell size 1 with 10 agents for 200 steps, with 100 agents for
# 100, and the defaults (cell size 4, 10 agents) for 1,000.
set -euo pipefail
cd "$(dirname "$0")/.."
IFS=, read -r -a revs <<<"${1:?usage: bench-batch.sh REV[,REV...] [ROUNDS] [CELL_SIZE AGENTS STEPS]...}"
rounds=${2:-5}
shift $(( $# > 1 ? 2 : 1 ))
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1 10 200 1 100 100 4 10 1000)
scripts/setup.sh
source scripts/bench-revision.sh

dirs=()
for rev in "${revs[@]}"; do
  dir="$bench_cache/build-$(git rev-parse --verify "$rev^{commit}")"
  echo "Building trevolin-batch of $rev in $dir" >&2
  BuildTargets "$(RevisionSource "$rev")" "$dir" trevolin-batch
  dirs+=("$dir")
done
echo "Building trevolin-batch of the working tree in build-bench" >&2
BuildTargets . build-bench trevolin-batch
dirs+=(build-bench)
names=("${revs[@]}" now)

# Processor seconds, user and system, of one run of the program in build dir $1
# at cell size $2 with $3 agents for $4 steps.
seconds() {
  /usr/bin/time -f '%U %S' -o /dev/stdout "$1/tools/trevolin-batch" --seed 1 --cell-size "$2" \
    --agents "$3" --steps "$4" 2>/dev/null | tail -n 1 | awk '{ printf "%.3f", $1 + $2 }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

{
  header="cell\tagents\tsteps"
  for name in "${names[@]}"; do header+="\t$name ms/step"; done
  for rev in "${revs[@]}"; do header+="\tnow vs $rev"; done
  echo -e "$header"
  while [ ${#sizes[@]} -ge 3 ]; do
    cell=${sizes[0]} agents=${sizes[1]} steps=${sizes[2]}
    sizes=("${sizes[@]:3}")
    declare -A times=()
    for round in $(seq "$rounds"); do
      echo "Round $round/$rounds: cell size $cell, $agents agents, $steps steps" >&2
      for k in "${!dirs[@]}"; do
        long=$(seconds "${dirs[$k]}" "$cell" "$agents" $((steps + 1)))
        short=$(seconds "${dirs[$k]}" "$cell" "$agents" 1)
        times[$k]+=" $(awk -v l="$long" -v s="$short" -v n="$steps" 'BEGIN { printf "%.4f", (l - s) / n * 1000 }')"
      done
    done
    line="$cell\t$agents\t$steps"
    medians=()
    for k in "${!dirs[@]}"; do
      medians+=("$(tr ' ' '\n' <<<"${times[$k]}" | grep . | median)")
      line+="\t${medians[$k]} (${times[$k]# })"
    done
    now=${medians[${#revs[@]}]}
    for k in "${!revs[@]}"; do line+="\t$(awk -v o="${medians[$k]}" -v w="$now" 'BEGIN { printf "%.2fx", o / w }')"; done
    echo -e "$line"
    unset times
  done
} | column -t -s $'\t'
