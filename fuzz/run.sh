#!/usr/bin/env bash
# Runs the bitmap fuzzer, seeded with the BMP corpus: run.sh FUZZER CORPUS SECONDS [ARTIFACT-FOLDER]
# Quiet while all is well; on a finding it prints the fuzzer's report, and the input that
# caused it stays in ARTIFACT-FOLDER (default: the current folder).
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=$3 artifacts=${4:-.}

# No single allocation may exceed this: the largest picture we decode is 64 MiB at 32 bits a pixel.
malloc_limit_mb=96

seeds=()
for folder in g q b; do
  [ -d "$corpus/$folder" ] && seeds+=("$corpus/$folder")
done
[ ${#seeds[@]} -gt 0 ] || echo "no BMP corpus at $corpus: fuzzing from nothing"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/found" "$artifacts"
if ! QT_QPA_PLATFORM=offscreen "$fuzzer" -max_total_time="$seconds" -timeout=5 -malloc_limit_mb="$malloc_limit_mb" \
    -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$(cd "$artifacts" && pwd)/" \
    "$work/found" "${seeds[@]}" >"$work/log" 2>&1; then
  tail -n 60 "$work/log"
  exit 1
fi
grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+ *DONE" "$work/log" || true
