#!/usr/bin/env bash
# Sets up what is missing, builds Tappomat and runs every test, then again with the sanitizers.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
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
# ticks, and the ticks must come on time.
{ nice -n 10 bash scripts/sanitize.sh build >build-asan/build.log 2>&1 && echo $(( SECONDS - start )) >build-asan/ready; } &
sanitized_build=$!
wait "$setup" || { tail -n 40 build/setup.log; echo "test.sh: installing what the tests need failed" >&2; exit 1; }
echo "test.sh: set up and built in $(( SECONDS - start )) s"
# The tests that have a display and a sound server of their own sleep most of
# the time: the build's resource file lets two of them run for each core,
# beside as many of the others as there are cores.
status=0
ctest --test-dir build --output-on-failure --resource-spec-file "$PWD/build/displays.json" --parallel $((3 * $(nproc))) \
  || status=$?
echo "test.sh: the first pass ended after $(( SECONDS - start )) s"
wait "$sanitized_build" || { tail -n 40 build-asan/build.log; echo "test.sh: the sanitized build failed" >&2; exit 1; }
echo "test.sh: the sanitized build was ready after $(<build-asan/ready) s"
[ "$status" -eq 0 ] || exit "$status"
bash scripts/sanitize.sh test
echo "test.sh: passed in $(( SECONDS - start )) s"
