#!/usr/bin/env bash
# Sets up what is missing, builds Tappomat and runs every test, then again with the sanitizers.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS start_time=$(date +%s)
bash scripts/setup.sh build
echo "test.sh: set up to build after $(( SECONDS - start )) s"
# What only the tests run (displays, compositors, the package's tools) is
# installed while everything builds; sudo asks for its password first, if it
# is to ask at all.
mkdir -p build build-asan
[ "$(id -u)" -eq 0 ] || [ -z "$(bash scripts/setup.sh test --missing)" ] || sudo -v
bash scripts/setup.sh test --no-update >build/setup.log 2>&1 &
setup=$!
bash scripts/build.sh all
echo "test.sh: built after $(( SECONDS - start )) s"
# The sanitized build compiles from now on, through the first pass, at a
# lower priority: that pass is mostly whole games, which sleep between their
# ticks, and the ticks must come on time. It runs in a process group of its
# own, so that what is left of it can be stopped as one.
rm -f build-asan/ready
setsid bash -c 'nice -n 10 bash scripts/sanitize.sh build >build-asan/build.log 2>&1 && touch build-asan/ready' &
sanitized_build=$!
trap 'kill -TERM -- "-$sanitized_build" 2>/dev/null || true' EXIT
wait "$setup" || { tail -n 40 build/setup.log; echo "test.sh: installing what the tests need failed" >&2; exit 1; }
echo "test.sh: set up and built in $(( SECONDS - start )) s"
# The tests that have a display and a sound server of their own sleep most of
# the time: the build's resource file lets two of them run for each core,
# beside as many of the others as there are cores.
status=0
ctest --test-dir build --output-on-failure --resource-spec-file "$PWD/build/displays.json" --parallel $((3 * $(nproc))) \
  || status=$?
echo "test.sh: the first pass ended after $(( SECONDS - start )) s"
# Still building, on a machine busy with more than these tests, it would go
# on at its low priority, which a user can't raise again: what is left of it
# is built anew at the normal one (make drops a target it was stopped on).
if [ ! -e build-asan/ready ] && kill -TERM -- "-$sanitized_build" 2>/dev/null; then
  wait "$sanitized_build" || true
  echo "test.sh: the sanitized build goes on at the normal priority"
  bash scripts/sanitize.sh build >>build-asan/build.log 2>&1 && touch build-asan/ready
else
  wait "$sanitized_build" || true
fi
[ -e build-asan/ready ] || { tail -n 40 build-asan/build.log; echo "test.sh: the sanitized build failed" >&2; exit 1; }
echo "test.sh: the sanitized build was ready after $(( $(date -r build-asan/ready +%s) - start_time )) s"
[ "$status" -eq 0 ] || exit "$status"
bash scripts/sanitize.sh test
echo "test.sh: passed in $(( SECONDS - start )) s"
