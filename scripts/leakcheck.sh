#!/usr/bin/env bash
# Runs a sanitized tappomat on a headless desktop from start to exit: shows the window, starts a game, leaves with Alt+E, and fails on a leak or a bad exit.
# SPDX-License-Identifier: MIT
#   bash scripts/leakcheck.sh build-asan/src/tappomat
# Screenshots and logs go to leakcheck/ beside the program.
set -euo pipefail
shopt -s inherit_errexit
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# A sanitized program: its waits are longer (see session.sh).
TAPPOMAT_SANITIZED=1
source "$here/../tests/e2e/session.sh"
need_tools Xvfb openbox dbus-daemon xdotool xprop convert
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}"
start_desktop "$(dirname "$program")/leakcheck"

# The game gets a home, locale and session bus of the desktop's own:
# nothing of the tester's is read or written. A leak report, or any other
# word from the sanitizers, is something printed and a bad exit code.
mkdir "$scratch/field"
convert -size 289x289 gradient:teal-olive "bmp3:$scratch/field/back.bmp"
start_game "$scratch/field" "$program"
window=$(wait_window 'Tappomat ver0\.11')
press "$window" alt+s
sleep 2
press "$window" alt+e
game_ends_with_0
echo "leakcheck: start to exit clean"
