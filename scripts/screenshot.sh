#!/usr/bin/env bash
# Renders the game's window as it first opens, under a headless X server, into docs/screenshot.png.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
bash scripts/build.sh game >/dev/null
out="$PWD/docs/screenshot.png"
game="$PWD/build/src/tappomat"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number, from the server itself.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work"
openbox >/dev/null 2>&1 &
pids+=($!)

# Any background picture will do: the targets cover the whole field at first.
convert -size 289x289 gradient:skyblue-navy "bmp3:$work/back.bmp"
(cd "$work" && exec "$game") &
pids+=($!)
window=$(xdotool search --sync --name '^Tappomat ver0\.11$' | head -n 1)
sleep 1 # let the window manager frame it and the window paint
import -window "$window" -frame "$out"
echo "wrote $out"
