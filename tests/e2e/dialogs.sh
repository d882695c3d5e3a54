#!/usr/bin/env bash
# The game-end dialogs on X11, owned by the game's window, with a dialog's title bar: `dialogs.sh PROGRAM SOURCE_DIR SHOTS_DIR [SCALE]`.
set -euo pipefail
shopt -s inherit_errexit
program=$1 src=$2 scale=${4:-1}
source "$(dirname "$0")/session.sh"
need_tools
start_desktop "$3"

readonly main_title='Tappomat ver0\.11'
readonly game_s=120 # a whole game is about a minute
# _MOTIF_WM_HINTS: its flag for the functions field, and that field's bits.
readonly mwm_functions=0x1 mwm_all=0x1 mwm_minimize=0x8 mwm_maximize=0x10 mwm_close=0x20

# owner_of WINDOW: the window its WM_TRANSIENT_FOR names, in decimal as xdotool prints ids.
owner_of() {
  local owner
  owner=$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$owner" ] || fail "window $1 has no WM_TRANSIENT_FOR"
  echo $(( owner ))
}

# check_dialog WINDOW NAME: the dialog belongs to the main window and asks
# for a dialog's title bar.
check_dialog() {
  local id=$1 name=$2
  screenshot "$name"
  local owner
  owner=$(owner_of "$id")
  [ "$owner" -eq "$win" ] || fail "$name is transient for $owner, not for the game's window $win"

  # Where it lands is left to the window manager: openbox at times puts a
  # transient box elsewhere after the box has centred itself, so its place
  # on the screen isn't checked here.

  # What the window manager is asked for: a dialog, with a close button and
  # neither minimise nor maximise. (Openbox keeps minimise on every window,
  # whatever it is asked, so its own list of actions proves nothing.)
  xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG' ||
    fail "$name is no dialog: $(xprop -id "$id" _NET_WM_WINDOW_TYPE)"
  local flags functions
  read -r flags functions < <(xprop -id "$id" _MOTIF_WM_HINTS | sed -n 's/.*= \(0x[0-9a-f]*\), \(0x[0-9a-f]*\),.*/\1 \2/p')
  [ -n "$functions" ] || fail "$name has no motif hints"
  (( (flags & mwm_functions) && !(functions & (mwm_all | mwm_minimize | mwm_maximize)) && (functions & mwm_close) )) ||
    fail "$name asks for more than a dialog's title bar: $(xprop -id "$id" _MOTIF_WM_HINTS)"
}

start_game "$src/data" env QT_SCALE_FACTOR="$scale" "$program"
win=$(wait_window "$main_title")
press "$win" alt+s
set_over=$(wait_window '警告' $game_s)
check_dialog "$set_over" game-set
press "$set_over" Return
total=$(wait_window '情報')
check_dialog "$total" total-score
press "$total" Return
press "$win" alt+e
game_ends_with_0
