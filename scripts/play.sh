#!/usr/bin/env bash
# Sets up what is missing, builds Tappomat and starts it in data/, where its sample background lies.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh play
bash scripts/build.sh game
cd data
exec ../build/src/tappomat
