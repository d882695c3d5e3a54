#!/usr/bin/env bash
# Runs a sanitized tappomat under its own Xvfb from start to exit: shows the window, starts a game, leaves with Alt+E, and fails on a leak or a bad exit.
# SPDX-License-Identifier: MIT
#   bash scripts/leakcheck.sh build-asan/src/tappomat
set -euo pipefail
program=$(realpath "$1")
supp="$(cd "$(dirname "$0")" && pwd)/lsan.supp"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
convert -size 289x289 gradient:teal-olive BMP3:back.bmp

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$supp}"
export XDG_RUNTIME_DIR="$work"
# A home, locale and session bus of its own (below): nothing of the
# tester's is read or written, and no bus is started on the game's behalf.
mkdir "$work/home"
unset LC_ALL
export HOME="$work/home" LANG=C.UTF-8

# Inside the display: start the program, wait for its window, Alt+S, play a
# little, Alt+E, and hand on the program's exit code.
cat > session.sh <<'SESSION'
set -u
"$PROGRAM" > program.log 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
if [ -z "$window" ]; then
  echo "leakcheck: the window never showed" >&2
  kill -9 "$pid"
  exit 1
fi
xdotool windowfocus --sync "$window" key alt+s
sleep 2
xdotool windowfocus --sync "$window" key alt+e
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "leakcheck: Alt+E didn't end the program" >&2
  kill -9 "$pid"
fi
wait "$pid"
SESSION
status=0
PROGRAM="$program" xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash session.sh || status=$?
if [ "$status" -ne 0 ]; then
  echo "leakcheck: tappomat ended with $status" >&2
  cat program.log >&2
  exit 1
fi
if grep -q "ERROR: \(LeakSanitizer\|AddressSanitizer\)\|runtime error:" program.log; then
  cat program.log >&2
  exit 1
fi
echo "leakcheck: start to exit clean"
