#!/usr/bin/env bash
# Sets up what is missing, builds Tappomat and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh play
bash scripts/build.sh
exec ./build/src/tappomat
