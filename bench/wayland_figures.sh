#!/usr/bin/env bash
# The game's resident memory, CPU and wake-ups on Wayland, in a compositor nested in Xvfb: `wayland_figures.sh COMPOSITOR PROGRAM SOURCE_DIR [SECONDS]`.
# SPDX-License-Identifier: MIT
#
# COMPOSITOR is mutter, kwin or weston (see tests/e2e/compositor.sh). The game
# is started as a desktop starts it, left at its menu for SECONDS (20 by
# default), then a game is started with Alt+S and timed as long; Alt+E ends
# it. Wake-ups are the game's voluntary context switches: each is a thread
# going to sleep and, later, waking. Prints one line a phase.
set -euo pipefail
shopt -s inherit_errexit
compositor=$1 program=$(readlink -f "$2") src=$(readlink -f "$3") seconds=${4:-20} # absolute: the game starts in data/
e2e=$src/tests/e2e
source "$e2e/session.sh"
source "$e2e/compositor.sh"
need_compositor
readonly screen_w=1024 screen_h=768 socket_name=tappomat-0
readonly hz=$(getconf CLK_TCK)

test_limit_s=0 # measured for as long as asked
start_display "$(mktemp -d)" "$(display_size)"
start_compositor
game_env+=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$runtime/$socket_name" DISPLAY=)
start_game "$src/data" "$program"

# The window is up once the screen shows more than the desktop and stays so.
window_is_up() { settled window && [ "$(changed screen-desktop screen-window)" != 0x0+0+0 ]; }
poll -p "$game_pid" "the game ended" -l "$shots/game.log" -e 0 "$wait_s" window_is_up || fail "the game's window did not show"

# switches FILE: the voluntary context switches of each of the game's threads, one "TID COUNT" a line.
switches() {
  local task
  for task in /proc/"$game_pid"/task/*; do
    echo "${task##*/} $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")"
  done >"$1"
}

# measure PHASE: the figures over SECONDS from now. Wake-ups count the
# threads that lived through the whole phase.
measure() {
  local t0 t1 rss
  t0=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat")
  switches "$scratch/switches-0"
  sleep "$seconds"
  t1=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat")
  switches "$scratch/switches-1"
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$game_pid/status")
  awk -v phase="$1" -v c="$compositor" -v s="$seconds" -v hz="$hz" -v dt=$(( t1 - t0 )) -v rss="$rss" -v main="$game_pid" '
    FNR == NR { before[$1] = $2; next }
    $1 in before { all += $2 - before[$1]; if ($1 == main) gui = $2 - before[$1] }
    END {
      printf "%s %-5s resident %.1f MB  CPU %.2f %% of a core  wake-ups/s: all threads %.0f, GUI thread %.0f\n",
        c, phase, rss / 1024, 100 * dt / hz / s, all / s, gui / s }' "$scratch/switches-0" "$scratch/switches-1"
}

measure menu
timeout "$wait_s" xdotool key --clearmodifiers alt+s || fail "Alt+S could not be typed"
sleep 1
measure game
timeout "$wait_s" xdotool key --clearmodifiers alt+e || fail "Alt+E could not be typed"
game_ends_with_0
rm -rf "$shots"
