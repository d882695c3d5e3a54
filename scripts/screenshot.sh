#!/usr/bin/env bash
# Renders the game's window as it first opens, under a headless X server, into docs/screenshot.png.
# SPDX-License-Identifier: MIT
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
bash scripts/build.sh game >/dev/null
out="$PWD/docs/screenshot.png"
game="$PWD/build/src/tappomat"
source tests/e2e/session.sh
need_tools
start_desktop "$PWD/build/screenshot"

# Any background picture will do: the targets cover the whole field at first.
mkdir "$scratch/field"
convert -size 289x289 gradient:skyblue-navy "bmp3:$scratch/field/back.bmp"
start_game "$scratch/field" "$game"
window=$(wait_window 'Tappomat ver0\.11')
sleep 1 # let the window manager frame it and the window paint
import -window "$window" -frame "$out"
echo "wrote $out"
