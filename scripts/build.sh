#!/usr/bin/env bash
# Configures and builds Tappomat in ./build: `build.sh game` the game alone, `build.sh all` also its tests, benchmarks, tools and fuzzer.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-all} in
  game) require=OFF targets=(--target tappomat) options=() ;;
  all) require=ON targets=() options=(-DTAPPOMAT_FUZZ=ON) ;;
  *) echo "usage: build.sh [game|all]" >&2; exit 2 ;;
esac
source scripts/corpus.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPPOMAT_REQUIRE_TESTS=$require "${options[@]}" "${corpus[@]}" >/dev/null
cmake --build build --parallel "$(nproc)" "${targets[@]}"
