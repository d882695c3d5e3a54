#!/usr/bin/env bash
# Sets up what is missing, builds Tappomat and runs every test, then again with the sanitizers.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
bash scripts/build.sh all
# The tests that have a display and a sound server of their own sleep most of
# the time: the build's resource file lets two of them run for each core,
# beside as many of the others as there are cores.
ctest --test-dir build --output-on-failure --resource-spec-file build/displays.json --parallel $((3 * $(nproc)))
bash scripts/sanitize.sh
