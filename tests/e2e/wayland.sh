#!/usr/bin/env bash
# The real game on Wayland, in a compositor nested in Xvfb and driven through its window: `wayland.sh [--output-scale] COMPOSITOR PROGRAM SOURCE_DIR SHOTS_DIR [SCALE [INSTALL_ROOT]]`.
# SPDX-License-Identifier: MIT
#
# COMPOSITOR is mutter, kwin or weston, nested in the X server (see
# compositor.sh). The game's place is read from the screen,
# where it differs from the empty desktop. What the game asks of the
# compositor is read from its protocol log (WAYLAND_DEBUG=1), which goes to
# stderr: stderr must hold nothing else. INSTALL_ROOT, if given, is where
# the game was installed: its desktop entry must be the one the game names.
# SCALE is Qt's own (QT_SCALE_FACTOR); with --output-scale it is the scale of
# the compositor's output instead, as the desktop's display settings give it,
# which the compositor tells the game (kwin 6, through wp_fractional_scale_v1)
# and Qt 6.5 and later draw at; the game then shows a picture of 1-pixel
# stripes for its background.
set -euo pipefail
shopt -s inherit_errexit
by_output=0
[ "${1:-}" != --output-scale ] || { by_output=1; shift; }
compositor=$1 program=$2 src=$3 scale=${5:-1} install_root=${6:-}
qt_scale=$scale
(( ! by_output )) || output_scale=$scale qt_scale=1
here=$(dirname "$0")
source "$here/session.sh"
source "$here/compositor.sh"
need_compositor
need_screen_reader
# The game reaches Wayland through Qt's platform plugin for it, beside Qt's own
# libraries: up to Qt 6.8 one for each buffer integration (libqwayland-generic.so,
# libqwayland-egl.so), Qt 6.11 one alone (libqwayland.so).
qt_core=$(ldd "$program" | sed -n 's/.*libQt6Core\.so[^ ]* => \([^ ]*\) .*/\1/p')
compgen -G "$(dirname "${qt_core:-.}")/qt6/plugins/platforms/libqwayland*.so" >/dev/null ||
  { echo "Qt's Wayland platform plugin is not installed: the game can't reach a compositor"; exit $skipped; }
# Qt takes a fractional scale from the compositor from 6.5 on; Qt 6.4 draws
# at the whole scale above it, and the compositor scales that picture down.
if (( by_output )); then
  qt_minor=$(readlink -f "$qt_core" | sed -n 's/.*libQt6Core\.so\.6\.\([0-9]*\)\..*/\1/p')
  (( ${qt_minor:-0} >= 5 )) ||
    { echo "Qt 6.${qt_minor:-?} takes no fractional scale from the compositor: it draws at the next whole scale"; exit $skipped; }
fi
readonly screen_w=1024 screen_h=768
readonly socket_name=tappomat-0
readonly main_title='Tappomat ver0.11'

start_display "$4" "$(display_size)"
protocol=$shots/protocol.log
# The game's folder: the game's own, or one with a background of 1-pixel
# stripes down it, magenta and green, as wide as the field's device pixels,
# which the game shows pixel for pixel (a stripe's colour is one no target
# shows, and a blend of the two is another).
game_dir=$src/data
if (( by_output )); then
  game_dir=$scratch/stripes
  mkdir "$game_dir"
  convert -size 1x1 xc:'#ff00ff' xc:'#00ff00' +append -write mpr:pair +delete \
    -size "$(scaled $field_px)x$(scaled $field_px)" tile:mpr:pair -type TrueColor "BMP3:$game_dir/back.bmp"
fi

# A failing row shows the protocol's lines about what it last waited for:
# those that match awaited, which each step that waits on the compositor
# sets, or else the protocol's last lines.
awaited=
explain_more() {
  [ -s "$protocol" ] || return 0
  echo "--- the protocol's last lines${awaited:+ about ${awaited_what:-the step}} (protocol.log):"
  if [ -n "$awaited" ]; then grep -E "$awaited" "$protocol"; else cat "$protocol"; fi | tail -n 12 | cut -c 1-300
}
readonly pointer_lines='wl_pointer[@#][0-9]+\.(enter|leave|button)\(|wl_seat[@#][0-9]+\.get_pointer\('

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
  local found
  poll -p "$game_pid" "the game ended before a toplevel \"$1\" showed" "${2:-$wait_s}" drawn "$1" ||
    fail "no toplevel \"$1\" showed"
  echo "$found"
}

# drawn TITLE: true once the compositor has drawn the game's toplevel with that title, and it is alive; sets found.
drawn() { found=$(toplevel "$1") && [[ "$found" =~ ^[0-9]+\ [0-9]+\ 1\ 1\  ]]; }

# wait_gone TITLE: waits until the game has destroyed its toplevel with that title.
wait_gone() { poll "$wait_s" destroyed "$1" || fail "\"$1\" is still up"; }

destroyed() { [[ "$(toplevel "$1")" =~ ^[0-9]+\ [0-9]+\ [01]\ 0\  ]]; }

# click_game: a click on the game's window where no target, control or box
# lies: beside the score label, in the window's bottom-right corner. While a
# box is up, kwin 5.27 then gives the game's window the keyboard, as Qt 6.4
# can't tell it the box is modal; mutter 43, told so through GNOME's own
# protocol by the game, and mutter 48 and kwin 6.3, told so by Qt 6.8, leave
# it with the box (and mutter keeps the click from the game).
click_game() {
  timeout "$wait_s" xdotool mousemove --sync $(( client_x + client_w - 3 )) $(( client_y + client_h - 3 )) click 1 ||
    fail "the pointer could not click"
}

# press_and_request BUTTON REQUEST: the serial of the latest press of BUTTON
# (272 the left, 273 the right) before the game's latest REQUEST of its
# toplevel, then that request's arguments: "SERIAL ARGUMENT...", no commas.
press_and_request() {
  awk -v button="$1" -v request="$2" '
    match($0, "wl_pointer[@#][0-9]+\\.button\\([0-9]+, [0-9]+, " button ", 1\\)") {
      press = substr($0, RSTART, RLENGTH); sub(/.*\.button\(/, "", press); sub(/,.*/, "", press) }
    match($0, "xdg_toplevel[@#][0-9]+\\." request "\\([^)]*\\)") {
      asked = substr($0, RSTART, RLENGTH); sub(/^[^(]*\(/, "", asked); sub(/\)$/, "", asked)
      answer = press " " asked }
    END { gsub(/,/, "", answer); print answer }' "$protocol"
}

# in_device WIDTHxHEIGHT: a size in the units of the game's surfaces, in device
# pixels: the output's scale makes them so, Qt's own is already in them.
in_device() {
  if (( by_output )); then echo "$(scaled "${1%x*}")x$(scaled "${1#*x}")"; else echo "$1"; fi
}

# stripes_on_screen NAME X Y WIDTH HEIGHT: "WIDE KEPT BLENDED DOUBLED" of that
# part of a saved picture: WIDE, the most columns a row spans from its first
# pixel of a stripe (magenta or green, exactly) to its last; KEPT, the pixels
# of a stripe with one of the other stripe on their right; BLENDED, the
# pixels with a colour that is neither; DOUBLED, the columns where a pixel of
# a stripe has one of its own colour on its right. Grey pixels, of the
# targets, count for none of them.
stripes_on_screen() {
  convert "$shots/screen-$1.png" -crop "${4}x$5+$2+$3" +repage -depth 8 txt:- | awk '
    /^#/ { next }
    {
      split($1, at, /[,:]/)
      x = at[1]
      if (x == 0) { last = ""; first = -1 }
      match($0, /\([0-9]+,[0-9]+,[0-9]+/)
      split(substr($0, RSTART + 1, RLENGTH - 1), rgb, ",")
      hi = lo = rgb[1]
      for (i = 2; i <= 3; i++) { if (rgb[i] > hi) hi = rgb[i]; if (rgb[i] < lo) lo = rgb[i] }
      c = ""
      if (rgb[1] == 255 && rgb[2] == 0 && rgb[3] == 255) c = "m"
      else if (rgb[1] == 0 && rgb[2] == 255 && rgb[3] == 0) c = "g"
      else if (hi - lo > 25) blended++
      if (c != "") {
        if (first < 0) first = x
        if (x - first + 1 > wide) wide = x - first + 1
      }
      if (last == "m" || last == "g") {
        if (c == last) doubled[x - 1] = 1
        else if (c != "") kept++
      }
      last = c
    }
    END { for (x in doubled) n++; print wide + 0, kept + 0, blended + 0, n + 0 }'
}

# stripes_across NAME X Y WIDTH HEIGHT: true once a row of the screen (saved
# as NAME) shows the stripes from one side of the field to the other, give or
# take the column a compositor may add or drop (a target up at either side
# hides several); sets wide, kept, blended and doubled as stripes_on_screen
# tells them.
stripes_across() {
  screenshot "$1" && read -r wide kept blended doubled < <(stripes_on_screen "$@") && (( wide >= client_w - 1 ))
}

# count_in_protocol REGEX: how many lines of the protocol log match.
count_in_protocol() { grep -c -E "$1" "$protocol" || true; }

# keyboard_holder: the surface the compositor last gave the keyboard to, as the protocol log names it.
keyboard_holder() {
  sed -n -E 's/.*wl_keyboard[@#][0-9]+\.enter\([0-9]+, (wl_surface[@#][0-9]+), .*/\1/p' "$protocol" | tail -n 1
}

# check_dialog TITLE NAME: the dialog names the game's window as its parent,
# and the compositor has drawn it; saves the screen with it as NAME.
check_dialog() {
  local number parent rest
  read -r number parent rest < <(wait_toplevel "$1" $game_s)
  [ "$parent" = "$main_number" ] || fail "\"$1\" has toplevel $parent for its parent, not the game's window $main_number"
  park_pointer
  settled "$2"
  dialog_size[$2]=$(in_device "${rest##* }")
}

# answers_keys_after_a_click TITLE: a click on the game's window while the
# dialog is up leaves it up, and Return then dismisses it. Where the
# compositor was told the dialog is modal, the keyboard stays with it.
answers_keys_after_a_click() {
  local holder
  holder=$(keyboard_holder)
  click_game
  [[ "$(toplevel "$1")" =~ ^[0-9]+\ [0-9]+\ 1\ 1\  ]] || fail "a click on the game's window closed \"$1\""
  if (( $(count_in_protocol '(gtk_surface1|xdg_dialog_v1)[@#][0-9]+\.set_modal\(') > 0 )); then
    # The compositor would hand the keyboard over as it takes the click;
    # the game writes it down as it reads it.
    sleep 1
    [ "$(keyboard_holder)" = "$holder" ] ||
      fail "a click on the game's window took the keyboard from \"$1\" ($holder), which the compositor knows is modal"
  fi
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
start_screen_reader
# A Wayland session's programs find the compositor, not an X display.
game_env+=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$runtime/$socket_name" DISPLAY= WAYLAND_DEBUG=1)
start_game "$game_dir" env QT_SCALE_FACTOR="$qt_scale" /bin/sh -c 'exec "$@" 2>"$0"' "$protocol" "$program"

read -r main_number _ _ _ main_size < <(wait_toplevel "$main_title")
main_size=$(in_device "$main_size")

# The desktop finds the game's icon and name through the app id it reports:
# the name of the desktop entry that installing puts in place.
if [ -n "$install_root" ]; then
  app_id=$(sed -n 's/.*xdg_toplevel[@#][0-9]*\.set_app_id("\(.*\)")$/\1/p' "$protocol" | head -n 1)
  [ -n "$app_id" ] || fail "the game's window reports no app id"
  [ -f "$install_root/share/applications/$app_id.desktop" ] ||
    fail "the game reports the app id \"$app_id\", and installing puts no $app_id.desktop in place: $(ls "$install_root/share/applications")"
fi

# find_window NAME: the game's window, where the screen differs from the
# empty desktop, once it has stopped changing (saved as NAME): the window
# with whatever frame the compositor or Qt drew around it, as main_w, main_h,
# main_x and main_y.
find_window() {
  local box= seen
  poll -e 0.5 "$wait_s" stays_in_one_box "$1" ||
    fail "the game's window (${main_size}) does not settle on the screen: $seen differs"
  read -r main_w main_h main_x main_y <<<"${BASH_REMATCH[*]:1}"
}

# stays_in_one_box NAME: true once the screen (saved as NAME) differs from
# the empty desktop in the same box as when last asked; sets seen, and box
# for the next time.
stays_in_one_box() {
  local last=$box
  screenshot "$1" && seen=$(changed screen-desktop "screen-$1") || return 1
  box=$seen
  [ "$seen" = "$last" ] && [[ "$seen" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
}
find_window window

# The game draws in software, and loads no OpenGL driver for it: Qt's own
# libraries link only the vendor-neutral dispatch (libEGL, libGLX), which
# finds a driver (Mesa's, with its software renderer and LLVM) once used.
if opengl=$(grep -m 1 -o -E '/(libEGL_[a-z]+|libGLX_[a-z]+|libgallium|[a-z0-9]+_dri|libLLVM|libglapi)[^/]*$' "/proc/$game_pid/maps"); then
  fail "the game has loaded ${opengl#/}"
fi

# Who draws the title bars: a compositor that offers to (kwin) does, as it
# tells the game (mode 2, server side); where none offers (mutter, Weston),
# the game draws its own, inside its window, at the scale.
if grep -q -E '\.global\([0-9]+, "zxdg_decoration_manager_v1"' "$protocol"; then
  own_title_bar=0
  grep -q -E 'zxdg_toplevel_decoration_v1[@#][0-9]+\.configure\(2\)' "$protocol" ||
    fail "the compositor offers to draw the game's title bar, and doesn't"
else
  own_title_bar=1
fi
# The screen reader tells the window's place as Qt believes it, and its size
# in the layout's units: the play field's width, and a menu bar above the
# client area.
read -r reader_x reader_y reader_w reader_h < <(read_until '-?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+' window) ||
  fail "no main window on the accessibility bus"
(( reader_w == field_px && reader_h > client_px )) || fail "the window is ${reader_w}x$reader_h, not $field_px wide over a client area $client_px high"
# On the screen the window is that size at the scale, and what it asked the
# compositor for is its own size or that with Qt's title bar; around it lies
# a frame (and with Qt's title bars on Qt 6.8, a shadow) as wide at the
# sides as at the bottom, with a title bar on top.
client_w=$(scaled "$reader_w") client_h=$(scaled "$reader_h")
side=$(( (main_w - client_w) / 2 )) top=$(( main_h - client_h - (main_w - client_w) / 2 ))
(( side >= 0 && side <= $(scaled 16) && top >= side && top <= $(scaled 80) )) ||
  fail "the game shows as ${main_w}x$main_h on the screen: no frame fits around a ${client_w}x$client_h window"
[ "$main_size" = "${client_w}x$client_h" ] || (( ${main_size%x*} >= client_w && ${main_size%x*} <= main_w &&
    ${main_size#*x} > client_h && ${main_size#*x} <= main_h )) ||
  fail "the game asked for a ${main_size} window, and shows ${client_w}x$client_h in a ${main_w}x$main_h frame"
(( ! own_title_bar || (main_w == client_w && main_h == client_h) )) ||
  fail "the game draws its own title bar, and shows as ${main_w}x$main_h for a ${client_w}x$client_h window"
client_x=$(( main_x + side )) client_y=$(( main_y + top ))
# Given the output's scale, the compositor tells the game that scale in
# 120ths, on each of its surfaces, and the game draws its window at it: a
# buffer of the window's device pixels, shown at its size in the surface's
# units.
if (( by_output )); then
  told=$(sed -n -E 's/.*wp_fractional_scale_v1[@#][0-9]+\.preferred_scale\(([0-9]+)\)$/\1/p' "$protocol" | sort -u | tr '\n' ' ')
  [ "$told" = "$(awk -v s="$scale" 'BEGIN { printf "%d\n", s * 120 + 0.5 }') " ] ||
    fail "given an output at $scale, the compositor told the game the scales ${told:-(none) }in 120ths"
  grep -q -E "wl_shm_pool[@#][0-9]+\.create_buffer\(new id wl_buffer[@#][0-9]+, [0-9]+, $client_w, $client_h, " "$protocol" &&
    grep -q -E "wp_viewport[@#][0-9]+\.set_destination\($reader_w, $reader_h\)" "$protocol" ||
    fail "the game drew no ${client_w}x$client_h buffer for its ${reader_w}x$reader_h window: $(grep -o -E 'create_buffer\([^)]*\)' "$protocol" | sort -u | head -n 5)"
fi
on_screen() { echo $(( client_x + $(scaled $(( $1 - reader_x ))) )) $(( client_y + $(scaled $(( $2 - reader_y ))) )); }

# Every target is up as the window opens, and together they cover the field:
# none of the background shows between them or beside them, at any scale.
field_h=$(scaled $client_px)
seen=$(colourful screen-window "$client_x" $(( client_y + client_h - field_h )) "$client_w" "$field_h")
(( seen == 0 )) || fail "the background shows on $seen pixels between or beside the targets (screen-window.png)"

# A real click on a target that is up scores.
type_keys alt+s
# The keys go through the compositor: the game has started once its label shows a score.
said=$(read_until 'Score = [0-9]+' score) || fail "after Alt+S the label reads \"$said\""
click_until_it_scores on_screen
# The background shows where the targets are down, each pixel of its stripes
# on one device pixel, as the game drew it: a scaling of the game's picture
# by the compositor would blend two stripes or widen one. kwin 6.7 shows the
# game's buffer a column wider or narrower than it is (362 for 361 at 125 %,
# 433 for 434 at 150 %: the window is 361.25 and 433.5 device pixels wide),
# a column of stripes doubled or dropped, either of which leaves two of a
# colour side by side.
# The field lies below the menu bar, its rows down to the bar at its foot,
# whose edge shades the row above it; the picture taken spans a column
# beyond each side, and at least ten rows' worth of stripes show.
if (( by_output )); then
  park_pointer
  menu_h=$(( reader_h - client_px ))
  field=($(( client_x - 1 )) $(( client_y + $(scaled $menu_h) )) $(( client_w + 2 ))
    $(( $(scaled $(( menu_h + field_px - 2 ))) - $(scaled $menu_h) )))
  poll "$pop_up_s" stripes_across stripes "${field[@]}" ||
    fail "no row of the field (${field[2]}x${field[3]}+${field[0]}+${field[1]}) shows the stripes across it (screen-stripes.png)"
  echo "the stripes span $wide device pixels of a ${client_w}-pixel buffer, with $doubled columns of two of a colour" >"$shots/stripes.log"
  off=$(( wide > client_w ? wide - client_w : client_w - wide ))
  (( blended == 0 && off <= 1 && doubled <= off && kept >= client_w * 10 )) ||
    fail "the background's stripes span $wide device pixels of a ${client_w}-pixel buffer in the field (${field[2]}x${field[3]}+${field[0]}+${field[1]}): $kept pixels show as drawn, $blended blended, and $doubled columns have two of a colour (screen-stripes.png)"
fi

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
# The compositors centre the dialogs on their parent, so they lie over the
# game. Mutter centres only a dialog it knows to be modal: mutter 43 learns
# that only through GNOME's own protocol, which the game speaks to it there
# for each dialog.
lies_over_the_game game-set
lies_over_the_game total-score
if grep -q -E '\.global\([0-9]+, "gtk_shell1", ' "$protocol" && ! grep -q -E '\.global\([0-9]+, "xdg_wm_dialog_v1", ' "$protocol"; then
  (( $(count_in_protocol 'gtk_surface1[@#][0-9]+\.set_modal\(') == 2 )) ||
    fail "the compositor learns of modal dialogs only through gtk_shell1, and the game marked $(count_in_protocol 'gtk_surface1[@#][0-9]+\.set_modal\(') of 2 so"
fi

# Where the game draws its own title bar, a drag on it moves the window, as
# the compositor's own would, and a right click on it asks for the
# compositor's window menu. (Weston's kiosk shell moves no window, and has no
# such menu.)
if (( own_title_bar )) && [ "$compositor" = mutter ]; then
  readonly drag_x=100 drag_y=20
  from_x=$(( main_x + $(scaled 8) )) from_y=$(( main_y + $(scaled 6) ))
  moves() { grep -c -E 'xdg_toplevel[@#][0-9]+\.move\(' "$protocol" || true; }
  asked=$(moves)
  awaited="$pointer_lines|xdg_toplevel[@#][0-9]+\.(move|configure)\(" awaited_what="the drag"
  timeout "$wait_s" xdotool mousemove --sync "$from_x" "$from_y" mousedown 1 || fail "the pointer could not press"
  # The compositor moves the window from the moment the game asks it to;
  # a motion before that would go to the game.
  asked_to_move() { (( $(moves) > asked )); }
  poll "$wait_s" asked_to_move || fail "a press on the game's title bar doesn't ask the compositor to move it"
  timeout "$wait_s" xdotool mousemove --sync $(( from_x + drag_x / 2 )) $(( from_y + drag_y / 2 )) sleep 0.2 \
    mousemove --sync $(( from_x + drag_x )) $(( from_y + drag_y )) sleep 0.2 mouseup 1 ||
    fail "the pointer could not drag"
  park_pointer
  # What the game has a say in: the request carries the serial of the press.
  read -r press _ serial < <(press_and_request 272 move)
  [ "$serial" = "$press" ] || fail "a left press (serial $press) asked to move the window with serial $serial"
  # Where the window lands is the compositor's: mutter 50 places it as the
  # pointer goes and leaves it up to a pixel off the pointer's path (seen:
  # 19 or 41 down for a drag of 20 or 40, by mutter's own reckoning too, as
  # the pointer's next entry into the window shows), with nothing asked of it
  # by the game after the move. Older mutters follow the pointer exactly.
  slack=0
  ! mutter_devkit || slack=1
  was_x=$main_x was_y=$main_y
  find_window moved
  off_x=$(( main_x - was_x - drag_x )) off_y=$(( main_y - was_y - drag_y ))
  (( ${off_x#-} <= slack && ${off_y#-} <= slack )) ||
    fail "a drag by $drag_x,$drag_y on the game's title bar moved it from $was_x,$was_y to $main_x,$main_y"
  client_x=$(( client_x + main_x - was_x )) client_y=$(( client_y + main_y - was_y ))

  # A right click on it asks the compositor for its window menu, where the
  # pointer is and with the serial of that press, while the button is held.
  # (Mutter alone shows no menu; GNOME Shell draws it.)
  menu_x=$(scaled 40) menu_y=$(scaled 10)
  menus() { grep -c -E 'xdg_toplevel[@#][0-9]+\.show_window_menu\(' "$protocol" || true; }
  asked=$(menus)
  awaited="$pointer_lines|xdg_toplevel[@#][0-9]+\.show_window_menu\(" awaited_what="the window menu"
  timeout "$wait_s" xdotool mousemove --sync $(( main_x + menu_x )) $(( main_y + menu_y )) mousedown 3 ||
    fail "the pointer could not press"
  asked_for_menu() { (( $(menus) > asked )); }
  poll "$wait_s" asked_for_menu || fail "a right click on the game's title bar doesn't ask for the window menu"
  timeout "$wait_s" xdotool mouseup 3 || fail "the pointer could not let go"
  read -r press _ serial x y < <(press_and_request 273 show_window_menu)
  [ "$serial" = "$press" ] && (( x == menu_x && y == menu_y )) ||
    fail "a right press (serial $press) at $menu_x,$menu_y asked for the window menu with serial $serial at $x,$y"
  park_pointer
  awaited=
fi

# Exit, with the game's window active, as a click on it makes it.
click_game
type_keys alt+e
game_ends_with_0
# A protocol line: a message to or from an object, or one left unread as its object was already gone;
# stamped with milliseconds, or by a newer libwayland (forky's 1.26) with the time of day.
readonly protocol_line='^\[ *[0-9:]+\.[0-9]+\] .*(\[unknown\]|[A-Za-z_0-9]+)[@#][0-9]+\.(\[event [0-9]+\]|[A-Za-z_0-9]+)\(.*\)$'
! grep -q -v -E "$protocol_line" "$protocol" ||
  fail "the game printed more than its protocol: $(grep -v -E "$protocol_line" "$protocol" | head -n 5)"
