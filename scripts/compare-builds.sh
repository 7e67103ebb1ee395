#!/usr/bin/env bash
# Runs the table of batch runs (tests/cross/runs.txt) with the batch tools of two
# builds and compares every file they write byte for byte: the per-step CSV, the
# series, both pictures and the world file, with the exit status and the message.
# Then each build steps on from the other's world file, and both go on as the
# reference does from its own.
#
#   compare-builds.sh REFERENCE-BATCH OTHER-BATCH [--light] [--runner "CMD"]
#                     [--host-long-double] [--pixels]
#
# --light leaves out the runs marked "full"; --runner runs the other build's tool
# through CMD (an emulator, or node for the browser's batch.mjs); --pixels
# compares the pictures pixel for pixel instead of byte for byte, for a build
# with another PNG encoder (the browser's); --host-long-double, for builds on processors whose
# long double differ, leaves out of the series the two columns taken through the
# host's long double (effective_cells, run_effective_cells), every other byte
# still compared. Ends with "N passed, M failed".
set -euo pipefail
cd "$(dirname "$0")/.."

reference=$(realpath "$1")
other=$(realpath "$2")
shift 2
light=false
runner=()
host_columns=()
pixels=false
while [ $# -gt 0 ]; do
  case $1 in
    --light) light=true ;;
    --runner) read -r -a runner <<< "$2"; shift ;;
    --host-long-double) host_columns=(effective_cells run_effective_cells) ;;
    --pixels) pixels=true ;;
    *) echo "compare-builds.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# run DIR TOOL... OPTIONS...: one batch run into DIR, its status and message kept.
run() {
  local dir=$1
  shift
  mkdir -p "$dir"
  local status=0
  (cd "$dir" && "$@" > stdout.txt 2> stderr.txt) || status=$?
  echo "$status" > "$dir/status.txt"
}

# without_host_columns FILE: the series without the columns of host_columns.
without_host_columns() {
  awk -F, -v names="${host_columns[*]}" '
    NR == 1 { n = split(names, drop, " "); for (i = 1; i <= NF; i++) for (j = 1; j <= n; j++) if ($i == drop[j]) skip[i] = 1 }
    { line = ""; for (i = 1; i <= NF; i++) if (!(i in skip)) line = line (line == "" ? "" : ",") $i; print line }' "$1"
}

# same_file A B FILE: whether FILE has the same bytes in folders A and B.
same_file() {
  if [ "$3" = series.csv ] && [ ${#host_columns[@]} -gt 0 ]; then
    cmp -s <(without_host_columns "$1/$3") <(without_host_columns "$2/$3")
  elif [[ "$3" == *.png ]] && $pixels; then
    cmp -s <(pngtopnm "$1/$3") <(pngtopnm "$2/$3")
  else
    cmp -s "$1/$3" "$2/$3"
  fi
}

# same NAME A B FILE...: whether each file is in both folders, or in neither,
# with the same bytes.
same() {
  local name=$1 a=$2 b=$3
  shift 3
  local file ok=true
  for file in "$@"; do
    if [ -e "$a/$file" ] || [ -e "$b/$file" ]; then
      if ! { [ -e "$a/$file" ] && [ -e "$b/$file" ] && same_file "$a" "$b" "$file"; }; then
        echo "DIFFERENT $name: $file"
        ok=false
      fi
    fi
  done
  if $ok; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

outputs=(status.txt stderr.txt steps.csv series.csv picture.png visits.png world.state)
while read -r name options; do
  case $name in ''|'#'*) continue ;; esac
  if [[ " $options " == *" full "* ]]; then
    $light && continue
    options=${options/ full/}
  fi
  read -r -a opts <<< "$options"
  files=(--seed 7 --csv steps.csv --series series.csv --every 25 --png picture.png
         --visits-png visits.png --state-out world.state)
  run "$work/$name/reference" "$reference" "${opts[@]}" "${files[@]}" &
  run "$work/$name/other" "${runner[@]}" "$other" "${opts[@]}" "${files[@]}"
  wait
  same "$name" "$work/$name/reference" "$work/$name/other" "${outputs[@]}"

  # A world kept by either build goes on alike in the other.
  [ -e "$work/$name/reference/world.state" ] || continue
  [ "$(cat "$work/$name/reference/status.txt")" = 0 ] || continue
  more=(--steps 40 --csv steps.csv --png picture.png --state-out world.state)
  run "$work/$name/reference-on" "$reference" --state-in ../reference/world.state "${more[@]}" &
  run "$work/$name/other-on-reference" "${runner[@]}" "$other" \
    --state-in ../reference/world.state "${more[@]}"
  wait
  run "$work/$name/reference-on-other" "$reference" --state-in ../other/world.state "${more[@]}"
  same "$name, the other build going on from the reference's world" \
    "$work/$name/reference-on" "$work/$name/other-on-reference" "${outputs[@]}"
  same "$name, the reference going on from the other build's world" \
    "$work/$name/reference-on" "$work/$name/reference-on-other" "${outputs[@]}"
done < tests/cross/runs.txt

echo "builds: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
