#!/usr/bin/env bash
# Runs the table of batch runs (tests/cross/runs.txt) with the batch tools of two
# builds and compares every file they write byte for byte: the per-step CSV, the
# series, both pictures and the world file, with the exit status and the message.
# Then each build steps on from the other's world file, and both go on as the
# reference does from its own.
#
#   compare-builds.sh REFERENCE-BATCH OTHER-BATCH [--light] [--runner "CMD"]
#
# --light leaves out the runs marked "full"; --runner runs the other build's tool
# through CMD (an emulator). Ends with "N passed, M failed".
set -euo pipefail
cd "$(dirname "$0")/.."

reference=$(realpath "$1")
other=$(realpath "$2")
shift 2
light=false
runner=()
while [ $# -gt 0 ]; do
  case $1 in
    --light) light=true ;;
    --runner) read -r -a runner <<< "$2"; shift ;;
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

# same NAME A B FILE...: whether each file is in both folders, or in neither,
# with the same bytes.
same() {
  local name=$1 a=$2 b=$3
  shift 3
  local file ok=true
  for file in "$@"; do
    if [ -e "$a/$file" ] || [ -e "$b/$file" ]; then
      if ! cmp -s "$a/$file" "$b/$file"; then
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
