#!/usr/bin/env bash
# Runs the bitmap fuzzer, seeded with the BMP corpus, the tools' fixtures and the hand-made twins:
#   run.sh FUZZER CORPUS runs=N [ARTIFACT-FOLDER]     N inputs from a fixed seed: the same run every time
#   run.sh FUZZER CORPUS seconds=S [ARTIFACT-FOLDER]  as many inputs as S seconds allow, from a random seed
#                                                     (a bare number is seconds too)
# CORPUS may be empty ('') or a folder that isn't there: the fixtures alone seed the run then.
# Quiet while all is well; on a finding it prints the fuzzer's report, and the input that
# caused it stays in ARTIFACT-FOLDER (default: the current folder).
# SPDX-License-Identifier: MIT
set -euo pipefail
[ $# -ge 3 ] && [ $# -le 4 ] || { echo "usage: run.sh FUZZER CORPUS runs=N|seconds=S [ARTIFACT-FOLDER]" >&2; exit 2; }
fuzzer=$1 corpus=$2 bound=$3 artifacts=${4:-.}
here=$(cd "$(dirname "$0")" && pwd)

# The counted run has no limit of time per input: a loaded machine may take any time over one.
# The timed run stops at an input that takes this long, which only a hang does.
seconds_per_input=25
fixed_seed=1
case $bound in
  runs=*) limits=(-runs="${bound#runs=}" -seed="$fixed_seed" -timeout=0) ;;
  seconds=*) limits=(-max_total_time="${bound#seconds=}" -timeout="$seconds_per_input") ;;
  '' | *[!0-9]*) echo "run.sh: the third argument is runs=N or seconds=S, not $bound" >&2; exit 2 ;;
  *) limits=(-max_total_time="$bound" -timeout="$seconds_per_input") ;;
esac

# No single allocation may exceed this: the largest picture we decode is 64 MiB at 32 bits a pixel.
malloc_limit_mb=96

seeds=()
if [ -n "$corpus" ]; then
  for folder in "$corpus/g" "$corpus/q" "$corpus/b"; do
    [ -d "$folder" ] && seeds+=("$folder")
  done
fi
for folder in "$here/../tests/picture/fixtures/bmp" "$here/../tests/picture/fixtures/bmp/twins"; do
  [ -d "$folder" ] && seeds+=("$folder")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/found" "$artifacts"
if ! QT_QPA_PLATFORM=offscreen "$fuzzer" "${limits[@]}" -malloc_limit_mb="$malloc_limit_mb" \
    -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$(cd "$artifacts" && pwd)/" \
    "$work/found" "${seeds[@]}" >"$work/log" 2>&1; then
  tail -n 60 "$work/log"
  exit 1
fi
grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+ *DONE" "$work/log" || true
