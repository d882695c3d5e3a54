#!/usr/bin/env bash
# Plays the real game on a headless desktop: `play.sh SCENARIO PROGRAM SOURCE_DIR SHOTS_DIR [INSTALL_ROOT | PORTAL]`.
# SPDX-License-Identifier: MIT
set -euo pipefail
shopt -s inherit_errexit
scenario=$1 program=$2 src=$3
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/sound.sh"
need_tools
start_desktop "$4"

readonly box_title='tappomat'            # the error box's caption: the program's name
readonly main_title='Tappomat ver0\.11'

# Waits for the main window and checks the game's own windows: its class
# names the program, and there is no error box.
main_window() {
  local id
  id=$(wait_window "$main_title")
  [ -z "$(visible_window "$box_title")" ] || fail "an error box is up beside the main window"
  xprop -id "$id" WM_CLASS | grep -q '"tappomat", "tappomat"' || fail "the window's class is $(xprop -id "$id" WM_CLASS)"
  echo "$id"
}

# Starts a game with Alt+S and waits until targets have popped up: the field
# no longer looks as before the start (all targets up), and SHOWS_A_TARGET
# says the field is more than its empty self.
start_and_see_targets() {
  local id=$1 shows_a_target=$2
  field_of "$id" before
  press "$id" alt+s
  poll "$pop_up_s" targets_show "$id" "$shows_a_target" || fail "no target popped up after Alt+S"
  screenshot playing
  no_picture_shared_with_the_server
}

# The game hands its window's picture to the X server over the connection,
# not through memory shared with it, as Qt would (QT_XCB_NO_MITSHM): Xvfb
# shares a segment as memfd:xorg, the older way is a System V one.
no_picture_shared_with_the_server() {
  local shared
  if shared=$(grep -m 1 -E ' rw-s .*/(memfd:xorg|SYSV[0-9a-f]+) \(deleted\)$' "/proc/$game_pid/maps"); then
    fail "the game shares its window's picture with the X server: ${shared##* /}"
  fi
}

targets_show() { field_of "$1" playing && [ "$(differing before playing)" -gt 0 ] && $2; }

# gone_within SECONDS: fails unless the game's process has ended by then;
# notes how long it took.
gone_within() {
  local from=${EPOCHREALTIME/./} limit=$(( $1 * 1000000 ))
  while kill -0 "$game_pid" 2>/dev/null; do
    (( ${EPOCHREALTIME/./} - from < limit )) || fail "the game was still running $1 s later"
    sleep 0.02
  done
  echo "gone within $(( (${EPOCHREALTIME/./} - from) / 1000 )) ms" >>"$shots/exit.log"
}

# Starts the game in data/, its beeps going to a private sound server; sets win.
start_game_with_sound() {
  need_sound_tools
  start_sound_server
  expect_background
  start_game "$src/data" "$program"
  win=$(main_window)
}

# game_set_after STARTED: waits for the end of a game started at STARTED (in
# SECONDS), which can't come before its 3600 ticks, and dismisses both boxes.
game_set_after() {
  local set_over
  set_over=$(wait_window '警告' $game_s)
  (( SECONDS - $1 >= 57 )) || fail "the game ended $(( SECONDS - $1 )) s after Start, short of its 3600 ticks"
  press "$set_over" Return
  press "$(wait_window '情報')" Return
}

# Without a background the empty field is all one colour.
plain_field_shows_a_target() { [ "$(colours_in playing)" -gt 1 ]; }

# With the sample background, a target covers more of it than any rounding
# could change.
readonly target_px=1000 # the smallest target is 49 x 49
picture_shows_a_target() { [ "$(differing back playing 10)" -gt $target_px ]; }

# The sample background as the field shows it at the layout's own scale.
expect_background() { convert "$src/data/back.bmp" -crop "${field_px}x$(( field_px - 1 ))+0+0" +repage "$shots/back.png"; }

# portal_answers PORTAL NAMESPACE KEY VALUE...: a settings portal on the
# session bus, the program PORTAL (tappomat_fake_portal), answering with these.
portal_answers() {
  local portal_program=$1
  shift
  [ -x "$portal_program" ] || fail "no portal program at \"$portal_program\""
  coproc portal { exec env -i PATH="$PATH" DBUS_SESSION_BUS_ADDRESS="$bus_address" "$portal_program" "$@" \
    2>>"$shots/portal.log"; }
  portal_pid=$portal_PID
  local ready=
  read -r -t "$wait_s" ready <&"${portal[0]}" && [ "$ready" = ready ] ||
    fail "the portal did not start: $(cat "$shots/portal.log")"
}

# grey_at PICTURE X Y: the grey level, 0 to 255, of that pixel of a saved picture.
grey_at() { convert "$shots/$1.png" -crop "1x1+$2+$3" +repage -format '%[fx:int(255*intensity+0.5)]' info:; }

# pixels_darker / pixels_lighter PICTURE PERCENT: how many of its pixels
# are darker (lighter) than that grey. By threshold, not by -fx, whose
# conditions ImageMagick 7.1.1 on Debian 13 answers with a word, not a count.
pixels_darker() { convert "$shots/$1.png" -colorspace gray -threshold "$2%" -negate -format '%[fx:int(mean*w*h+0.5)]' info:; }
pixels_lighter() { convert "$shots/$1.png" -colorspace gray -threshold "$2%" -format '%[fx:int(mean*w*h+0.5)]' info:; }

case $scenario in
  error-box-then-game)
    # Where there is no back.bmp, the error box comes first, then the window;
    # arguments change nothing, not even those Qt would take as its own.
    mkdir "$scratch/empty"
    start_game "$scratch/empty" "$program" -qwindowtitle Hijacked -name intruder -reverse back.bmp
    box=$(wait_window "$box_title")
    [ -z "$(visible_window "$main_title")" ] || fail "the main window is up before the error box is dismissed"
    screenshot error-box
    press "$box" Return
    win=$(main_window)
    screenshot window
    start_and_see_targets "$win" plain_field_shows_a_target
    press "$win" alt+e
    game_ends_with_0
    [ -z "$(ls -A "$scratch/empty")" ] || fail "the game wrote into its working folder: $(ls -A "$scratch/empty")"
    ;;
  alt-f4-mid-game)
    # Closing the window during a game ends the program at once, no dialogs.
    expect_background
    start_game "$src/data" "$program"
    win=$(main_window)
    start_and_see_targets "$win" picture_shows_a_target
    press "$win" alt+F4
    game_ends_with_0
    ;;
  desktop-entry)
    # Started as the menu starts it, the game finds its background.
    root=$5
    entry=$root/share/applications/tappomat.desktop
    dir=$(sed -n 's/^Path=//p' "$entry")
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    start_game "$dir" $exec_line
    win=$(main_window)
    expect_background
    start_and_see_targets "$win" picture_shows_a_target
    # Most of the field shows the picture between the targets.
    mismatched=$(differing back playing 12)
    (( mismatched * 2 < field_px * field_px )) || fail "the field doesn't show the background ($mismatched pixels differ)"
    press "$win" alt+e
    game_ends_with_0
    ;;
  whole-game)
    # A game runs its minute and ends in both dialogs; then another starts.
    start_game "$src/data" "$program"
    win=$(main_window)
    expect_background
    start_and_see_targets "$win" picture_shows_a_target
    set_over=$(wait_window '警告' $game_s)
    screenshot game-set
    press "$set_over" Return
    total=$(wait_window '情報')
    screenshot total-score
    press "$total" Return
    # Start is back: a second game plays, and Exit ends it.
    start_and_see_targets "$win" picture_shows_a_target
    press "$win" alt+e
    game_ends_with_0
    ;;
  click-and-score)
    # A real click on a target that is up scores, and the score label and
    # the final dialog say so, as a screen reader reads them.
    need_screen_reader
    start_screen_reader
    start_game "$src/data" "$program"
    win=$(main_window)
    press "$win" alt+s
    click_until_it_scores
    set_over=$(wait_window '警告' $game_s)
    press "$set_over" Return
    total=$(wait_window '情報')
    screenshot total-score
    totals_agree
    press "$total" Return
    press "$win" alt+e
    game_ends_with_0
    ;;
  no-bus-c-locale)
    # Without a session bus and in the C locale the game still starts,
    # plays and ends; only Qt's own notice about the locale may be printed.
    game_env=(DBUS_SESSION_BUS_ADDRESS=disabled:)
    # Qt 6.8 asks the desktop portal for its settings over the session bus
    # at start-up; with no bus to answer, the pending call is still held at
    # exit, and a sanitized build reports it: Qt's leak, not the game's.
    leaks=${LSAN_OPTIONS:-}
    if [[ "$leaks" =~ suppressions=([^:]*) ]]; then
      { cat "${BASH_REMATCH[1]}"; printf '%s\n' 'leak:QGenericUnixServices' 'leak:libQt6Core.so'; } >"$scratch/lsan.supp"
      leaks=${leaks/"${BASH_REMATCH[0]}"/suppressions=$scratch/lsan.supp}
    fi
    LSAN_OPTIONS=$leaks start_game "$src/data" "$program"
    win=$(main_window)
    expect_background
    start_and_see_targets "$win" picture_shows_a_target
    press "$win" alt+e
    # Qt 6.8's words, and Qt 6.4 says nothing.
    cat >"$scratch/qt-notice" <<'NOTICE'
Detected locale "C" with character encoding "ANSI_X3.4-1968", which is not UTF-8.
Qt depends on a UTF-8 locale, and has switched to "C.UTF-8" instead.
If this causes problems, reconfigure your locale. See the locale(1) manual
for more information.
NOTICE
    game_ends_with_0 "$scratch/qt-notice"
    ;;
  frozen-sound-alt-e | frozen-sound-close | frozen-sound-sigterm)
    # The sound server hangs in the middle of a game, with beeps waiting on
    # it: Exit, the close box and the session's SIGTERM still end the game at
    # once, cleanly.
    start_game_with_sound
    start_and_see_targets "$win" picture_shows_a_target
    freeze_sound_server
    sleep 5 # a target pops up about once a second, and its beep waits on the server
    case $scenario in
      *-alt-e) press "$win" alt+e ;;
      *-close) press "$win" alt+F4 ;;
      *-sigterm) kill -TERM "$game_pid" ;;
    esac
    gone_within $exit_s
    game_ends_with_0
    ;;
  frozen-sound-whole-game)
    # Frozen for a whole game, the sound server changes nothing: the game
    # takes its minute and ends in both boxes, and Exit is at once.
    start_game_with_sound
    freeze_sound_server
    started=$SECONDS
    start_and_see_targets "$win" picture_shows_a_target
    game_set_after $started
    press "$win" alt+e
    gone_within $exit_s
    game_ends_with_0
    ;;
  sound-server-restart)
    # The sound server crashes in the middle of a game and starts again: the
    # game keeps its pace and ends in both boxes, the beeps come back, and
    # nothing is printed.
    start_game_with_sound
    record_sink before
    started=$SECONDS
    start_and_see_targets "$win" picture_shows_a_target
    heard_within $pop_up_s || fail "no beep was heard before the server went"
    stop_sound_server KILL
    sleep 2 # the beeps meanwhile find no server
    start_sound_server
    record_sink after
    heard_within $pop_up_s || fail "no beep was heard within $pop_up_s s of the server's return"
    game_set_after $started
    press "$win" alt+e
    game_ends_with_0
    ;;
  dark-preference)
    # The desktop's settings portal says it prefers dark: the error box,
    # which comes first without a back.bmp, and the window are dark, and on
    # the dark menu bar no glyph keeps a black outline: it is drawn light.
    portal_answers "${5:-}" org.freedesktop.appearance color-scheme u:1
    mkdir "$scratch/empty"
    start_game "$scratch/empty" "$program"
    box=$(wait_window "$box_title")
    import -window "$box" "$shots/box.png"
    read -r w h < <(identify -format '%w %h\n' "$shots/box.png")
    (( $(grey_at box 3 $(( h - 4 ))) < 100 )) || fail "the box's face is light"
    press "$box" Return
    win=$(main_window)
    import -window "$win" "$shots/window.png"
    read -r w h < <(identify -format '%w %h\n' "$shots/window.png")
    (( $(grey_at window $(( w - 3 )) $(( h - 3 ))) < 100 )) || fail "the window's face is light"
    menu_h=$(( h - client_px * w / field_px ))
    convert "$shots/window.png" -crop "${w}x${menu_h}+0+0" +repage "$shots/menu.png"
    (( $(grey_at menu 2 2) < 100 )) || fail "the menu bar is light"
    black=$(pixels_darker menu 10)
    (( black == 0 )) || fail "$black black pixels on the dark menu bar: an outline that doesn't show"
    light=$(pixels_lighter menu 80)
    (( light >= 46 )) || fail "only $light light pixels on the menu bar: the Start glyph's outline alone has 46"
    press "$win" alt+e
    game_ends_with_0
    ;;
  *)
    fail "no scenario named $scenario"
    ;;
esac
