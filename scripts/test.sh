#!/usr/bin/env bash
# Sets up what is missing, builds Tappomat and runs every test, then again with the sanitizers.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
bash scripts/build.sh all
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
bash scripts/sanitize.sh
