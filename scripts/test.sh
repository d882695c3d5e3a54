#!/usr/bin/env bash
# Sets up what is missing, builds Tappomat and runs every test, then again with the sanitizers.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
bash scripts/build.sh all

# The sanitized build compiles while the first pass runs, at a lower priority:
# that pass is mostly whole games, which sleep between their ticks, and the
# ticks must come on time.
mkdir -p build-asan
nice -n 10 bash scripts/sanitize.sh build >build-asan/build.log 2>&1 &
sanitized_build=$!
# The tests that have a display and a sound server of their own sleep most of
# the time: the build's resource file lets two of them run for each core,
# beside as many of the others as there are cores.
status=0
ctest --test-dir build --output-on-failure --resource-spec-file "$PWD/build/displays.json" --parallel $((3 * $(nproc))) \
  || status=$?
wait "$sanitized_build" || { tail -n 40 build-asan/build.log; echo "test.sh: the sanitized build failed" >&2; exit 1; }
[ "$status" -eq 0 ] || exit "$status"
bash scripts/sanitize.sh test
