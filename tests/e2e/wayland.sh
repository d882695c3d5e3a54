#!/usr/bin/env bash
# The real game on Wayland, in a compositor nested in Xvfb and driven through its window: `wayland.sh COMPOSITOR PROGRAM SOURCE_DIR SHOTS_DIR [SCALE]`.
#
# COMPOSITOR is one a player's desktop runs, nested in the X server:
#   mutter  GNOME's (--nested); it draws no frames, so Qt draws the title bar
#   kwin    KDE's (--x11-display); it frames each window itself, with breeze
#   weston  its kiosk shell, which centres every window on its output
#           (Weston 10, as on Debian 12; later kiosk shells full-screen the game)
# Each compositor's window covers the whole X screen at its origin, so a
# point on its output is the same point for xdotool; the keys typed into it
# go to the window it has active. The game's place is read from the screen,
# where it differs from the empty desktop. What the game asks of the
# compositor is read from its protocol log (WAYLAND_DEBUG=1), which goes to
# stderr: stderr must hold nothing else.
set -euo pipefail
shopt -s inherit_errexit
compositor=$1 program=$2 src=$3 scale=${5:-1}
here=$(dirname "$0")
source "$here/session.sh"
case $compositor in
  mutter) need_tools Xvfb mutter dbus-daemon xdotool import convert compare ;;
  kwin) need_tools Xvfb kwin_wayland dbus-daemon xdotool import convert compare ;;
  weston) need_tools Xvfb weston dbus-daemon xdotool import convert compare ;;
  *) echo "usage: wayland.sh mutter|kwin|weston PROGRAM SOURCE_DIR SHOTS_DIR [SCALE]" >&2; exit 2 ;;
esac
need_screen_reader
# The game reaches Wayland through Qt's platform plugin for it, beside Qt's own libraries.
qt_core=$(ldd "$program" | sed -n 's/.*libQt6Core\.so[^ ]* => \([^ ]*\) .*/\1/p')
compgen -G "$(dirname "${qt_core:-.}")/qt6/plugins/platforms/libqwayland-*.so" >/dev/null ||
  { echo "Qt's Wayland platform plugin is not installed: the game can't reach a compositor"; exit $skipped; }
if [ "$compositor" = weston ]; then
  # Weston 12 and later (Debian 13 has 14): under its X11 backend the kiosk
  # shell answers a new window's first commit only after about a minute,
  # and it asks for a full-screen window, which Qt 6.8 then makes the
  # fixed-size game window. Mutter and kwin run there.
  weston_major=$(weston --version 2>/dev/null | sed -n 's/^weston \([0-9]*\)\..*/\1/p')
  (( ${weston_major:-0} < 12 )) ||
    { echo "Weston $weston_major's kiosk shell full-screens the game and is a minute late to show it: not driven there"; exit $skipped; }
fi

readonly screen_w=1024 screen_h=768
readonly socket_name=tappomat-0
readonly main_title='Tappomat ver0.11'
readonly game_s=120  # a whole game is about a minute

start_display "$4" "${screen_w}x$screen_h"
protocol=$shots/protocol.log
runtime=$scratch/compositor-runtime

# start_compositor: the compositor in Xvfb, with a runtime folder, a home and
# settings of its own; sets wm_pid (stopped with the desktop) and
# compositor_window, gives that window the keyboard, and saves the empty
# desktop as "desktop".
start_compositor() {
  mkdir -m 700 "$runtime"
  mkdir "$scratch/compositor-home" "$scratch/compositor-config"
  local run=(env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$scratch/compositor-home" XDG_RUNTIME_DIR="$runtime"
    XDG_CONFIG_HOME="$scratch/compositor-config" DBUS_SESSION_BUS_ADDRESS="$bus_address" LANG=C.UTF-8)
  case $compositor in
    mutter)
      # Its settings in memory, the defaults: nothing written to a home.
      "${run[@]}" MUTTER_DEBUG_DUMMY_MODE_SPECS="${screen_w}x$screen_h" GSETTINGS_BACKEND=memory \
        mutter --nested --wayland --no-x11 --wayland-display=$socket_name >"$shots/mutter.log" 2>&1 &
      ;;
    kwin)
      # kwin_wayland carries a file capability (CAP_SYS_RESOURCE), and the
      # kernel refuses to run it where that capability is out of bounds, as
      # in many containers; a copy has none, and kwin does without it.
      cp "$(command -v kwin_wayland)" "$scratch/kwin_wayland"
      # No shadows: where the screen changes is the window and its frame.
      printf '[Common]\nShadowSize=ShadowNone\n' >"$scratch/compositor-config/breezerc"
      # Drawing with QPainter, the CPU's: nothing to gain from OpenGL here.
      "${run[@]}" KWIN_COMPOSE=Q "$scratch/kwin_wayland" --x11-display "$DISPLAY" --socket $socket_name \
        --width $screen_w --height $screen_h --no-lockscreen --no-global-shortcuts >"$shots/kwin.log" 2>&1 &
      ;;
    weston)
      # No animations, no screen lock, no on-screen keyboard: the screen shows
      # only the game, and each picture of it is final.
      cat >"$scratch/weston.ini" <<INI
[core]
idle-time=0
[shell]
background-color=0xff204060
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
      "${run[@]}" weston --backend=x11-backend.so "$renderer" --shell=kiosk-shell.so --width=$screen_w --height=$screen_h \
        --socket=$socket_name --config="$scratch/weston.ini" --log="$shots/weston.log" >"$shots/weston.out" 2>&1 &
      ;;
  esac
  wm_pid=$!
  # Should this script be killed outright, the compositor goes with the
  # display (kwin left without its X server spins a core).
  local script=$$ compositor_pid=$wm_pid
  (while kill -0 "$script"; do sleep 1; done; kill "$compositor_pid") >/dev/null 2>&1 &
  local deadline=$(( SECONDS + wait_s ))
  until [ -S "$runtime/$socket_name" ] && compositor_window=$(xwininfo -root -children 2>/dev/null |
      awk -v size="${screen_w}x$screen_h" '$1 ~ /^0x/ && index($0, " " size "+0+0") { print $1; exit }') &&
      [ -n "$compositor_window" ]; do
    kill -0 "$wm_pid" 2>/dev/null || fail "$compositor did not start: $(tail -n 5 "$shots/$compositor".*)"
    (( SECONDS < deadline )) || fail "$compositor showed no output window"
    sleep $poll_s
  done
  compositor_window=$(( compositor_window )) # in decimal, as xdotool prints ids
  # The window keeps the keyboard from now on, with no X window manager to
  # move it.
  timeout "$wait_s" xdotool windowfocus --sync "$compositor_window" || fail "$compositor's window could not be given the keyboard"
  park_pointer
  settled desktop
  # Mutter and Weston paint a background over the window's first black; kwin's desktop is black.
  while [ "$compositor" != kwin ] && [ "$(pixel screen-desktop $(( screen_w / 2 )) $(( screen_h / 2 )))" = 000000 ]; do
    (( SECONDS < deadline )) || fail "$compositor drew no desktop"
    sleep $poll_s
    settled desktop
  done
}

# park_pointer: the pointer in the screen's bottom-right corner, over the
# desktop, where the compositor draws the same arrow in every picture.
park_pointer() {
  timeout "$wait_s" xdotool mousemove --sync $(( screen_w - 1 )) $(( screen_h - 1 )) || fail "the pointer could not move"
}

# pixel NAME X Y: the colour of a saved picture's pixel, RRGGBB.
pixel() { convert "$shots/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# changed A B: "WIDTHxHEIGHT+X+Y" of the smallest box holding every pixel that differs between two saved
# pictures by more than the dithering of a background drawn again.
changed() {
  convert "$shots/$1.png" "$shots/$2.png" -compose difference -composite -threshold 2% -format '%@' info:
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

# type_keys KEYS...: types into the compositor's window, which hands them to the window it has active.
type_keys() {
  [ "$(xdotool getwindowfocus)" = "$compositor_window" ] || fail "$compositor's window lost the keyboard"
  timeout "$wait_s" xdotool key --clearmodifiers "$@" || fail "the keys $* could not be typed"
}

# click_game: a click on the game's window where no target, control or box
# lies: beside the score label, in the window's bottom-right corner. The
# compositor makes it the active window (mutter and kwin do, as the game's
# boxes don't tell them they are modal under Qt 6.4).
click_game() {
  timeout "$wait_s" xdotool mousemove --sync $(( client_x + client_w - 3 )) $(( client_y + client_h - 3 )) click 1 ||
    fail "the pointer could not click"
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
# and the compositor has drawn it; saves the screen with it as NAME.
check_dialog() {
  local number parent rest
  read -r number parent rest < <(wait_toplevel "$1" $game_s)
  [ "$parent" = "$main_number" ] || fail "\"$1\" has toplevel $parent for its parent, not the game's window $main_number"
  park_pointer
  settled "$2"
  dialog_size[$2]=${rest##* }
}

# answers_keys_after_a_click TITLE: a click on the game's window while the
# dialog is up leaves it up, and Return then dismisses it.
answers_keys_after_a_click() {
  click_game
  [[ "$(toplevel "$1")" =~ ^[0-9]+\ [0-9]+\ 1\ 1\  ]] || fail "a click on the game's window closed \"$1\""
  type_keys Return
  wait_gone "$1"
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
start_compositor
screen_reader enable || fail "accessibility could not be turned on"
# A Wayland session's programs find the compositor, not an X display.
game_env+=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$runtime/$socket_name" DISPLAY= WAYLAND_DEBUG=1)
start_game "$src/data" env QT_SCALE_FACTOR="$scale" /bin/sh -c 'exec "$@" 2>"$0"' "$protocol" "$program"

# The game's window, where the screen differs from the empty desktop, once
# it has stopped changing: the window with whatever frame the compositor or
# Qt drew around it.
read -r main_number _ _ _ main_size < <(wait_toplevel "$main_title")
deadline=$(( SECONDS + wait_s ))
box=
until screenshot window && seen=$(changed screen-desktop screen-window) && [ "$seen" = "$box" ] &&
    [[ "$seen" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; do
  (( SECONDS < deadline )) || fail "the game's window (${main_size}) does not settle on the screen: $seen differs"
  box=$seen
  sleep 0.5
done
read -r main_w main_h main_x main_y <<<"${BASH_REMATCH[*]:1}"

# The screen reader tells the window's place as Qt believes it, and its size
# in the layout's units: the play field's width, and a menu bar above the
# client area.
read -r reader_x reader_y reader_w reader_h < <(read_until '-?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+' window) ||
  fail "no main window on the accessibility bus"
(( reader_w == field_px && reader_h > client_px )) || fail "the window is ${reader_w}x$reader_h, not $field_px wide over a client area $client_px high"
# On the screen the window is that size at the scale, and what it asked the
# compositor for is its own size or that with Qt's title bar; around it lies
# a frame as wide at the sides as at the bottom, with a title bar on top.
client_w=$(( reader_w * scale )) client_h=$(( reader_h * scale ))
side=$(( (main_w - client_w) / 2 )) top=$(( main_h - client_h - (main_w - client_w) / 2 ))
(( main_w - client_w == 2 * side && side >= 0 && side <= 8 * scale && top >= side && top <= 64 * scale )) ||
  fail "the game shows as ${main_w}x$main_h on the screen: no frame fits around a ${client_w}x$client_h window"
[ "$main_size" = "${client_w}x$client_h" ] || [ "$main_size" = "${main_w}x$main_h" ] ||
  fail "the game asked for a ${main_size} window, and shows ${client_w}x$client_h in a ${main_w}x$main_h frame"
client_x=$(( main_x + side )) client_y=$(( main_y + top ))
on_screen() { echo $(( client_x + ($1 - reader_x) * scale )) $(( client_y + ($2 - reader_y) * scale )); }

# A real click on a target that is up scores.
type_keys alt+s
# The keys go through the compositor: the game has started once its label shows a score.
said=$(read_until 'Score = [0-9]+' score) || fail "after Alt+S the label reads \"$said\""
click_until_it_scores on_screen

# Both game-end dialogs belong to the game's window; after a click on the
# game, the keys still answer them.
check_dialog '警告' game-set
said=$(read_until 'Game Set!' dialog '警告') || fail "the first dialog says \"$said\""
answers_keys_after_a_click '警告'
check_dialog '情報' total-score
totals_agree
answers_keys_after_a_click '情報'
park_pointer
settled idle
# Where the compositor centres a dialog on its parent, they lie over the game.
# Mutter 43 places a Qt 6.4 client's dialog as a window of its own (below the
# game, in the screen's corner at twice the scale): it centres only dialogs
# it knows to be modal, and learns that only through GTK's own protocol.
mutter_major=$( [ "$compositor" != mutter ] || mutter --version | sed -n 's/^mutter \([0-9]*\)\..*/\1/p')
if (( ${mutter_major:-99} > 43 )); then
  lies_over_the_game game-set
  lies_over_the_game total-score
else
  echo "mutter $mutter_major places the dialogs by its own rule: not checked over the game"
fi

# Exit, with the game's window active, as a click on it makes it.
click_game
type_keys alt+e
game_ends_with_0
# A protocol line: a message to or from an object, or one left unread as its object was already gone.
readonly protocol_line='^\[ *[0-9]+\.[0-9]+\] .*(\[unknown\]|[A-Za-z_0-9]+)[@#][0-9]+\.(\[event [0-9]+\]|[A-Za-z_0-9]+)\(.*\)$'
! grep -q -v -E "$protocol_line" "$protocol" ||
  fail "the game printed more than its protocol: $(grep -v -E "$protocol_line" "$protocol" | head -n 5)"
