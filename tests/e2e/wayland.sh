#!/usr/bin/env bash
# The real game on Wayland, in Weston's X11 backend on Xvfb, driven through Weston's window: `wayland.sh PROGRAM SOURCE_DIR SHOTS_DIR [SCALE]`.
#
# Weston runs its kiosk shell: it centres every window on its output, where
# the desktop shell puts each new window, a dialog with a parent too, at a
# random place. The game's place is then read from the screen, where it
# differs from the empty desktop; Weston's window covers the whole X screen
# at its origin, so a point on Weston's output is the same point for xdotool.
# What the game asks of the compositor is read from its protocol log
# (WAYLAND_DEBUG=1), which goes to stderr: stderr must hold nothing else.
set -euo pipefail
shopt -s inherit_errexit
program=$1 src=$2 scale=${4:-1}
here=$(dirname "$0")
source "$here/session.sh"
need_tools Xvfb weston dbus-daemon xdotool import convert compare
need_screen_reader
# The game reaches Wayland through Qt's platform plugin for it, beside Qt's own libraries.
qt_core=$(ldd "$program" | sed -n 's/.*libQt6Core\.so[^ ]* => \([^ ]*\) .*/\1/p')
compgen -G "$(dirname "${qt_core:-.}")/qt6/plugins/platforms/libqwayland-*.so" >/dev/null ||
  { echo "Qt's Wayland platform plugin is not installed: the game can't reach a compositor"; exit $skipped; }
# Weston 12 and later (Debian 13 has 14) can't host this test as it stands:
# under its X11 backend the kiosk shell answers a new window's first commit
# only after about a minute, and it asks for a full-screen window, which Qt
# 6.8 then makes the fixed-size game window.
weston_major=$(weston --version 2>/dev/null | sed -n 's/^weston \([0-9]*\)\..*/\1/p')
(( ${weston_major:-0} < 12 )) ||
  { echo "Weston $weston_major's kiosk shell full-screens the game and is a minute late to show it: not driven there"; exit $skipped; }

readonly screen_w=1024 screen_h=768
readonly background=204060 # the desktop's colour, RRGGBB
readonly socket_name=tappomat-0
readonly main_title='Tappomat ver0.11'
readonly game_s=120  # a whole game is about a minute

start_display "$3" "${screen_w}x$screen_h"
protocol=$shots/protocol.log

# start_weston: Weston's X11 backend, drawing with the CPU, with a runtime
# folder and a home of its own; sets wm_pid (stopped with the desktop) and
# weston_window, and saves the empty desktop as "desktop".
start_weston() {
  mkdir -m 700 "$scratch/weston-runtime"
  mkdir "$scratch/weston-home"
  # No animations, no screen lock, no on-screen keyboard: the screen shows
  # only the game, and each picture of it is final.
  cat >"$scratch/weston.ini" <<INI
[core]
idle-time=0
[shell]
background-color=0xff$background
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
[input-method]
path=
INI
  # Weston 12 and later name the renderer; 10 and 11 only know the switch.
  local renderer=--use-pixman
  weston --help 2>&1 | grep -q -- '--renderer' && renderer=--renderer=pixman
  env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$scratch/weston-home" XDG_RUNTIME_DIR="$scratch/weston-runtime" \
    weston --backend=x11-backend.so "$renderer" --shell=kiosk-shell.so --width=$screen_w --height=$screen_h \
      --socket=$socket_name --config="$scratch/weston.ini" --log="$shots/weston.log" >"$shots/weston.out" 2>&1 &
  wm_pid=$!
  local deadline=$(( SECONDS + wait_s ))
  until [ -S "$scratch/weston-runtime/$socket_name" ] && weston_window=$(xdotool search --class '^Weston' 2>/dev/null | head -n 1) &&
      [ -n "$weston_window" ] && screenshot desktop && [ "$(pixel screen-desktop 0 0)" = "$background" ]; do
    kill -0 "$wm_pid" 2>/dev/null || fail "Weston did not start: $(cat "$shots/weston.out")"
    (( SECONDS < deadline )) || fail "Weston showed no desktop"
    sleep $poll_s
  done
  # Weston's window has the keyboard from now on, with no window manager to
  # move it: each change of focus in X takes the keyboard from the window
  # Weston has active, and hands it back at times only.
  timeout "$wait_s" xdotool windowfocus --sync "$weston_window" || fail "Weston's window could not be given the keyboard"
}

# pixel NAME X Y: the colour of a saved picture's pixel, RRGGBB.
pixel() { convert "$shots/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# changed A B: "WIDTHxHEIGHT+X+Y" of the smallest box holding every pixel that differs between two saved pictures.
changed() {
  convert "$shots/$1.png" "$shots/$2.png" -compose difference -composite -threshold 0 -format '%@' info:
}

# toplevel TITLE: "NUMBER PARENT SHOWN ALIVE SIZE" of the game's latest toplevel with that title (see toplevels.awk).
toplevel() {
  [ -s "$protocol" ] || return 0
  awk -f "$here/toplevels.awk" "$protocol" | awk -v title="$1" '
    { line = $1 " " $2 " " $3 " " $4 " " $5; $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, "") }
    $0 == title { found = line }
    END { if (found) print found }'
}

# wait_toplevel TITLE [SECONDS]: waits until the compositor has drawn such a toplevel; prints it as toplevel does.
wait_toplevel() {
  local deadline=$(( SECONDS + ${2:-$wait_s} )) found
  until found=$(toplevel "$1") && [[ "$found" =~ ^[0-9]+\ [0-9]+\ 1\ 1\  ]]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before a toplevel \"$1\" showed"
    (( SECONDS < deadline )) || fail "no toplevel \"$1\" showed"
    sleep $poll_s
  done
  echo "$found"
}

# wait_gone TITLE: waits until the game has destroyed its toplevel with that title.
wait_gone() {
  local deadline=$(( SECONDS + wait_s ))
  until [[ "$(toplevel "$1")" =~ ^[0-9]+\ [0-9]+\ [01]\ 0\  ]]; do
    (( SECONDS < deadline )) || fail "\"$1\" is still up"
    sleep $poll_s
  done
}

# type_keys KEYS...: types into Weston's window, which hands them to the window it has active.
type_keys() {
  [ "$(xdotool getwindowfocus)" = "$weston_window" ] || fail "Weston's window lost the keyboard"
  timeout "$wait_s" xdotool key --clearmodifiers "$@" || fail "the keys $* could not be typed"
}

# settled NAME: saves the screen once it stays the same for a moment.
settled() {
  local deadline=$(( SECONDS + wait_s ))
  screenshot "$1-a"
  until sleep 0.5 && screenshot "$1" && [ "$(differing "screen-$1-a" "screen-$1")" = 0 ]; do
    (( SECONDS < deadline )) || fail "the screen did not settle for $1"
    mv "$shots/screen-$1.png" "$shots/screen-$1-a.png"
  done
  rm "$shots/screen-$1-a.png"
}

# check_dialog TITLE NAME: the dialog names the game's window as its parent,
# and the compositor has drawn it.
check_dialog() {
  local number parent rest
  read -r number parent rest < <(wait_toplevel "$1" $game_s)
  [ "$parent" = "$main_number" ] || fail "\"$1\" has toplevel $parent for its parent, not the game's window $main_number"
  screenshot "$2"
  dialog_size[$2]=${rest##* }
}

# lies_over_the_game NAME: where the screen with the dialog differs from the
# game's window alone, it differs within the window, over at least the
# dialog's size.
lies_over_the_game() {
  local box w h x y dw=${dialog_size[$1]%x*} dh=${dialog_size[$1]#*x}
  box=$(changed "screen-$1" screen-idle)
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "$1 changes nothing on the screen ($box)"
  read -r w h x y <<<"${BASH_REMATCH[*]:1}"
  (( x >= main_x && y >= main_y && x + w <= main_x + main_w && y + h <= main_y + main_h )) ||
    fail "$1 shows at $box, outside the game's window at ${main_w}x$main_h+$main_x+$main_y"
  (( w >= dw && h >= dh )) || fail "$1 (${dialog_size[$1]}) shows on only $box of the screen"
}

declare -A dialog_size
start_weston
screen_reader enable || fail "accessibility could not be turned on"
# A Wayland session's programs find the compositor, not an X display.
game_env+=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$scratch/weston-runtime/$socket_name" DISPLAY= WAYLAND_DEBUG=1)
start_game "$src/data" env QT_SCALE_FACTOR="$scale" /bin/sh -c 'exec "$@" 2>"$0"' "$protocol" "$program"

# The game's window, where it differs from the empty desktop: exactly the
# size it asked for.
read -r main_number _ _ _ main_size < <(wait_toplevel "$main_title")
deadline=$(( SECONDS + wait_s ))
until screenshot window && [[ "$(changed screen-desktop screen-window)" =~ ^${main_size}\+([0-9]+)\+([0-9]+)$ ]]; do
  (( SECONDS < deadline )) || fail "the game's window (${main_size}) is not on the screen: $(changed screen-desktop screen-window) differs"
  sleep $poll_s
done
main_x=${BASH_REMATCH[1]} main_y=${BASH_REMATCH[2]} main_w=${main_size%x*} main_h=${main_size#*x}

# The screen reader's points are the window's own; it tells the window's size
# in the units it uses for them.
read -r reader_x reader_y reader_w _ < <(read_until '-?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+' window) || fail "no main window on the accessibility bus"
on_screen() { echo $(( main_x + ($1 - reader_x) * main_w / reader_w )) $(( main_y + ($2 - reader_y) * main_w / reader_w )); }

# A real click on a target that is up scores.
type_keys alt+s
# The keys go through the compositor: the game has started once its label shows a score.
said=$(read_until 'Score = [0-9]+' score) || fail "after Alt+S the label reads \"$said\""
click_until_it_scores on_screen

# Both game-end dialogs belong to the game's window and lie over it.
check_dialog '警告' game-set
said=$(read_until 'Game Set!' dialog '警告') || fail "the first dialog says \"$said\""
type_keys Return
wait_gone '警告'
check_dialog '情報' total-score
totals_agree
type_keys Return
wait_gone '情報'
settled idle
lies_over_the_game game-set
lies_over_the_game total-score

# Weston's kiosk shell gives the keyboard back to no window when the last
# dialog closes: a click on the window's score bar, as a player would give
# it, makes it the active window again.
timeout "$wait_s" xdotool mousemove --sync $(( main_x + main_w - 2 )) $(( main_y + main_h - 2 )) click 1 ||
  fail "the pointer could not click"
type_keys alt+e
game_ends_with_0
# A protocol line: a message to or from an object, or one left unread as its object was already gone.
readonly protocol_line='^\[ *[0-9]+\.[0-9]+\] .*(\[unknown\]|[A-Za-z_0-9]+)[@#][0-9]+\.(\[event [0-9]+\]|[A-Za-z_0-9]+)\(.*\)$'
! grep -q -v -E "$protocol_line" "$protocol" ||
  fail "the game printed more than its protocol: $(grep -v -E "$protocol_line" "$protocol" | head -n 5)"
