#!/usr/bin/env bash
# The game-end dialogs on X11, owned by the game's window, with a dialog's title bar: `dialogs.sh PROGRAM SOURCE_DIR SHOTS_DIR [SCALE]`.
# SPDX-License-Identifier: MIT
set -euo pipefail
shopt -s inherit_errexit
program=$1 src=$2 scale=${4:-1}
source "$(dirname "$0")/session.sh"
need_tools
start_desktop "$3"

readonly main_title='Tappomat ver0\.11'
readonly centred_px=4 # twice the most a centred frame may be off by: rounding, at the largest scale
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

  # Its frame, the window manager's, sits in the middle of the screen.
  local x y w h left right top bottom screen_w screen_h
  read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width/{w=$NF} /^ *Height/{h=$NF} END{print x, y, w, h}')
  IFS=', ' read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
  [ -n "$bottom" ] || fail "$name has no frame"
  read -r screen_w screen_h < <(xwininfo -root | awk '/^ *Width/{w=$NF} /^ *Height/{h=$NF} END{print w, h}')
  local off_x=$(( 2 * (x - left) + left + w + right - screen_w )) off_y=$(( 2 * (y - top) + top + h + bottom - screen_h ))
  (( off_x >= -centred_px && off_x <= centred_px && off_y >= -centred_px && off_y <= centred_px )) ||
    fail "$name is not centred on the screen: its frame is $(( left + w + right ))x$(( top + h + bottom ))+$(( x - left ))+$(( y - top )) on a ${screen_w}x$screen_h screen; it asked for $(xprop -id "$id" WM_NORMAL_HINTS | tr -s "\n\t " " ")"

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

# window_settled: the window saved as "window" has been painted and looks as it did a moment before.
window_settled() {
  import -window "$win" "$shots/window.png"
  [ "$(colours_in window)" -gt 1 ] && [ "$(differing window-a window)" = 0 ] && return
  mv "$shots/window.png" "$shots/window-a.png"
  return 1
}

start_game "$src/data" env QT_SCALE_FACTOR="$scale" "$program"
win=$(wait_window "$main_title")
# Every target is up as the window opens, and together they cover the field:
# none of the background shows between them or beside them, at any scale.
import -window "$win" "$shots/window-a.png"
poll -p "$game_pid" "the game ended before its window settled" -e 0.3 "$wait_s" window_settled ||
  fail "the game's window did not settle (window.png)"
rm "$shots/window-a.png"
# At twice the scale the window is taller than the screen, which cuts off its bottom.
read -r w h < <(identify -format '%w %h\n' "$shots/window.png")
field_top=$(( $(xwininfo -id "$win" | awk '/^ *Height/{print $NF}') - $(scaled $client_px) ))
seen=$(colourful window 0 "$field_top" "$w" $(( h - field_top )))
(( seen == 0 )) || fail "the background shows on $seen pixels between or beside the targets (window.png)"
press "$win" alt+s
set_over=$(wait_window '警告' $game_s)
check_dialog "$set_over" game-set
press "$set_over" Return
total=$(wait_window '情報')
check_dialog "$total" total-score
press "$total" Return
press "$win" alt+e
game_ends_with_0
