#!/usr/bin/env bash
# Instructions from exec to the first frame: the game beside the start-up benchmark's own Qt programs, counted by callgrind.
# SPDX-License-Identifier: MIT
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" bash bench/startup/instructions.sh [BUILD] [NAME=PROGRAM]...
#
# Each program (from BUILD, ./build unless told; NAME=PROGRAM adds one, such
# as an older build of the game) runs once under valgrind's callgrind, which
# counts the instructions of all its threads, up to the moment the window's
# first frame goes to the display (QBackingStore::flush), in two parts: up to
# its event loop (the libraries, Qt's start, the window made and laid out),
# then in the loop up to that frame (drawing it). A count is the same to a
# few hundredths of a percent from run to run, on a busy machine too, where
# wall time is not. There is no session bus: the desktop's portal and Qt's
# accessibility bridge would answer in their own time. The game runs in a
# folder with the sample background, as the play command starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$here/build
if [ $# -gt 0 ] && [ "${1#*=}" = "$1" ]; then build=$(cd "$1" && pwd); shift; fi
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is not installed" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "instructions.sh: no X display (run it under xvfb-run)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$here/data/back.bmp" "$scratch/"
mkdir -m 700 "$scratch/runtime"

# Prints the two parts' counts of one program: PROGRAM [ARGUMENT...].
count() {
  local out=$scratch/callgrind.$RANDOM
  (cd "$scratch" && XDG_RUNTIME_DIR=$scratch/runtime exec env -u DBUS_SESSION_BUS_ADDRESS \
    valgrind --tool=callgrind --dump-before='QCoreApplication::exec*' --dump-before='QBackingStore::flush*' \
    --callgrind-out-file="$out.%p" "$@" >/dev/null 2>"$out.log") &
  local pid=$! waited=0
  until compgen -G "$out.*.2" >/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    if [ "$waited" -gt 600 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "instructions.sh: $* never drew its first frame; valgrind said:" >&2
      tail -n 5 "$out.log" >&2
      exit 1
    fi
  done
  sleep 0.5 # the second part written whole
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local part
  for part in 1 2; do
    grep -h '^summary:' "$out".*."$part" | awk '{print $2}'
  done | paste -s -d ' '
}

names=("the game" "Qt, the game's widgets" "Qt, a bare window")
programs=("$build/src/tappomat" "$build/bench/tappomat_startup_peer comparable" "$build/bench/tappomat_startup_peer bare")
for also in "$@"; do
  names+=("${also%%=*}")
  programs+=("${also#*=}")
done

declare -a loop frame
for i in "${!programs[@]}"; do
  # shellcheck disable=SC2086 # a program and its argument
  parts=$(count ${programs[i]})
  read -r "loop[i]" "frame[i]" <<<"$parts"
done
comparable=$((loop[1] + frame[1]))
echo "instructions from exec to the first frame (callgrind, millions)"
echo "| program | up to its event loop | then to the first frame | in all | to Qt with the game's widgets |"
echo "|---|---|---|---|---|"
for i in "${!programs[@]}"; do
  total=$((loop[i] + frame[i]))
  awk -v name="${names[i]}" -v a="${loop[i]}" -v b="${frame[i]}" -v t="$total" -v c="$comparable" \
    'BEGIN { printf "| %s | %.2f | %.2f | %.2f | %.3f |\n", name, a / 1e6, b / 1e6, t / 1e6, t / c }'
done
