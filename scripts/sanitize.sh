#!/usr/bin/env bash
# Builds Tappomat and its tests with AddressSanitizer and UBSan in ./build-asan, runs the tests (of the whole games, one on each desktop), then checks the program from start to exit.
# SPDX-License-Identifier: MIT
# `sanitize.sh build` only builds, `sanitize.sh test` only runs what was built; both by default.
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-all} in
  build | test | all) step=${1:-all} ;;
  *) echo "usage: sanitize.sh [build|test|all]" >&2; exit 2 ;;
esac

if [ "$step" != test ]; then
  source scripts/corpus.sh
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPPOMAT_SANITIZE=ON -DTAPPOMAT_REQUIRE_TESTS=ON \
    "${corpus[@]}" >/dev/null
  cmake --build build-asan --parallel "$(nproc)"
fi
[ "$step" != build ] || exit 0

# Leaks are reported at exit; those inside the system's libraries are
# suppressed, each for the reason given in the file.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Every test but the whole games, and of those one on each desktop (labelled
# each-desktop): a whole game lasts a minute whatever the build, and the
# test command's first pass has played them all. The tests with a display of
# their own run two for each core, as there.
others=$(ctest --test-dir build-asan -N -L slow -LE each-desktop -FA '.*' | sed -n 's/^ *Test *#[0-9]*: //p')
skip=()
[ -z "$others" ] || skip=(-E "^($(sed 's/[.]/[.]/g' <<<"$others" | paste -sd '|'))\$")
# The check from start to exit has a display of its own, and runs beside them.
bash scripts/leakcheck.sh build-asan/src/tappomat >build-asan/leakcheck.log 2>&1 &
leakcheck=$!
status=0
ctest --test-dir build-asan --output-on-failure --resource-spec-file "$PWD/build-asan/displays.json" --parallel $((3 * $(nproc))) \
  "${skip[@]}" || status=$?
wait "$leakcheck" || { cat build-asan/leakcheck.log; echo "sanitize.sh: the check from start to exit failed" >&2; exit 1; }
tail -n 1 build-asan/leakcheck.log
exit "$status"
