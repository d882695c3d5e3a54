#!/usr/bin/env bash
# Builds Tappomat and its tests with AddressSanitizer and UBSan in ./build-asan, runs the tests, then checks the program from start to exit.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPPOMAT_SANITIZE=ON -DTAPPOMAT_REQUIRE_TESTS=ON >/dev/null
cmake --build build-asan --parallel "$(nproc)"

# Leaks are reported at exit; those inside the system's libraries are
# suppressed, each for the reason given in the file.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"
bash scripts/leakcheck.sh build-asan/src/tappomat
