# A headless desktop for end-to-end tests: Xvfb, a window manager, a session bus, the game, and looks at its window (sourced by the scenarios).
# SPDX-License-Identifier: MIT
#
# The display, the window manager, the session bus and the game each get
# private folders in one scratch folder, removed at the end; screenshots and
# logs go to a folder of the caller's, kept. The game gets the environment a
# desktop session gives it: this display, a UTF-8 locale, the session bus
# (with the accessibility bus it brings), a home and a runtime folder of its
# own; but no sound server, so a test run never beeps on the tester's desktop.

readonly skipped=77      # ctest's SKIP_RETURN_CODE for these tests
readonly poll_s=0.1
readonly field_px=289    # the play field's side at the layout's own scale
readonly client_px=305   # the client area's height below the menu bar, at that scale

# How long each wait of the tests may last, in seconds on an idle machine,
# for the plain build and for the sanitized one (TAPPOMAT_SANITIZED set),
# which runs slower and searches its whole heap for leaks as it ends. Each is
# scaled by slowness, up to its most: where a longer wait would let a fault
# pass, or where a fault on a very busy machine would hold the suite longer
# than its run may last. Only a fault takes the whole of one.
read -r -d '' budget_table <<'TABLE' || true
#         plain  sanitized  most
wait        60      120    600     a window to show, a server to start, a reading, the program to end
pop_up      60      120    600     a target to pop up (on 1 tick in 60, about once a second), and a click on one to score
game       120      240   1200     a whole game: 3600 ticks of at least 16 ms
exit         1        5     15     the game gone after Exit, the close box or SIGTERM: milliseconds (see bench/), where a wait on a frozen sound server would take libpulse's 30 s
test       600     1200   1800     a whole test, from its display's start to its end: a Wayland row, the longest, takes 3 minutes
TABLE
readonly budget_table
# How many times longer than on an idle machine anything may take here and
# now: the load average per core, the larger of the last minute's and the
# last five minutes', and never less than 1. Read once, as a test starts: a
# test lasts minutes, and the load it meets was mostly there before it.
slowness=$(awk -v cores="$(nproc)" '{ s = ($1 > $2 ? $1 : $2) / cores; printf "%.2f\n", (s > 1 ? s : 1) }' /proc/loadavg)
readonly slowness

# budget NAME: the wait NAME of the table, scaled, in whole seconds.
budget() {
  awk -v name="$1" -v column=$(( ${TAPPOMAT_SANITIZED:-0} ? 3 : 2 )) -v slowness="$slowness" '
    $1 == name {
      s = $column * slowness
      s = (s == int(s)) ? s : int(s) + 1
      print ($4 != "-" && s > $4) ? $4 : s
      found = 1
    }
    END { exit !found }' <<<"$budget_table"
}
wait_s=$(budget wait) pop_up_s=$(budget pop_up) game_s=$(budget game) exit_s=$(budget exit) test_s=$(budget test)
readonly wait_s pop_up_s game_s exit_s test_s

fail() {
  echo "FAIL: $*" >&2
  explain >&2 || true
  echo "screenshots and logs: $shots (waits scaled by $slowness for the load)" >&2
  exit 1
}

# explain: the few lines of the logs that show why a test failed, printed
# with its reason, for a run whose machine and folders are gone: the last
# lines of each log a scenario names in explained_logs ("TITLE|FILE|LINES",
# the screen reader's and the game's to begin with), and what a scenario's
# explain_more adds (the protocol around the request it waited for, say).
explained_logs=("the screen reader's last readings|screen-reader.log|8" "what the game printed|game.log|5")
explain() {
  local entry title file lines
  for entry in "${explained_logs[@]}"; do
    IFS='|' read -r title file lines <<<"$entry"
    [ -s "${shots:-}/$file" ] || continue
    echo "--- $title ($file):"
    tail -n "$lines" "$shots/$file" | cut -c 1-300
  done
  ! declare -F explain_more >/dev/null || explain_more
}

# poll [-p PID DIED [-l LOG]] [-e EVERY] SECONDS CONDITION...: asks
# CONDITION again, every EVERY seconds (poll_s unless given), until it holds;
# false once SECONDS have passed without. Should process PID end meanwhile,
# waiting longer is pointless: the test fails at once with DIED, followed by
# the end of LOG if given. CONDITION runs in this shell, so what it sets
# stays set.
poll() {
  local poll_pid= poll_died= poll_log= poll_every=$poll_s poll_until
  while :; do
    case $1 in
      -p) poll_pid=$2 poll_died=$3; shift 3 ;;
      -l) poll_log=$2; shift 2 ;;
      -e) poll_every=$2; shift 2 ;;
      *) break ;;
    esac
  done
  poll_until=$(( SECONDS + $1 ))
  shift
  until "$@"; do
    [ -z "$poll_pid" ] || kill -0 "$poll_pid" 2>/dev/null || fail "$poll_died${poll_log:+: $(tail -n 20 "$poll_log")}"
    (( SECONDS < poll_until )) || return 1
    sleep "$poll_every"
  done
}

ended() { ! kill -0 "$1" 2>/dev/null; }

# need_tools [TOOL...]: skips unless these (by default, what a desktop with a window manager needs) are installed.
need_tools() {
  local tool tools=("$@")
  (( $# )) || tools=(Xvfb openbox dbus-daemon xdotool xprop import convert compare)
  for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: no headless desktop to play on"; exit $skipped; }
  done
}

# start_desktop SHOTS_DIR: a display with a window manager; screenshots and logs go to SHOTS_DIR.
start_desktop() {
  start_display "$1"
  # Openbox names itself on the root window before it listens for the
  # windows it is to frame: a window mapped in between is never framed, nor
  # ever shown, a start-up race that a loaded machine widens to seconds. The
  # command it runs once it has taken in the windows already there, and
  # listens, says it is ready.
  env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$scratch/wm-home" XDG_RUNTIME_DIR="$scratch/runtime" \
    openbox --startup "touch '$scratch/wm-ready'" >"$shots/openbox.log" 2>&1 &
  wm_pid=$!
  poll -p "$wm_pid" "the window manager did not start" -l "$shots/openbox.log" "$wait_s" window_manager_runs ||
    fail "the window manager did not start"
}

window_manager_runs() { [ -e "$scratch/wm-ready" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# start_display SHOTS_DIR [WIDTHxHEIGHT]: a display, with nothing on it yet, and a session bus.
start_display() {
  shots=$1
  rm -rf "$shots"
  mkdir -p "$shots"
  scratch=$(mktemp -d)
  mkdir -m 700 "$scratch/runtime" "$scratch/game-runtime"
  trap stop_desktop EXIT
  Xvfb -displayfd 3 -screen 0 "${2:-800x600}x24" -nolisten tcp 3>"$scratch/display" >"$shots/xvfb.log" 2>&1 &
  xvfb_pid=$!
  poll -p "$xvfb_pid" "Xvfb did not start" "$wait_s" test -s "$scratch/display" || fail "Xvfb gave no display"
  export DISPLAY=:$(cat "$scratch/display")
  echo "slowness $slowness${TAPPOMAT_SANITIZED:+, sanitized}: waits $wait_s s, pop-ups $pop_up_s s, a game $game_s s," \
    "an exit $exit_s s, the test $test_s s" >"$shots/budgets.log"
  start_session_bus
  # Should this script be killed outright, the display and the bus go too,
  # and with them every program on them. Past test_s (a caller may set
  # test_limit_s, 0 for none) the test fails, whatever it waits for; a
  # script that can't take the signal then is killed outright.
  local script=$$ limit=${test_limit_s-$test_s}
  trap "fail 'the test took longer than its $limit s'" USR1
  (
    deadline=$(( SECONDS + limit ))
    while kill -0 "$script"; do
      (( limit == 0 || SECONDS < deadline )) || { kill -USR1 "$script"; sleep 10; kill -KILL "$script"; }
      sleep 1
    done
    kill "$xvfb_pid"
    kill -- "-$bus_pid"
  ) >/dev/null 2>&1 &
  watchdog_pid=$!
  mkdir -p "$scratch/wm-home" "$scratch/game-home"
  # What a desktop session hands the programs it starts; a scenario may change it before start_game.
  game_env=(LANG=C.UTF-8 DBUS_SESSION_BUS_ADDRESS="$bus_address")
}

# start_session_bus: a session bus of the desktop's own, in a process group
# of its own, so that stopping it also stops what it started (the
# accessibility bus among them). Sets bus_pid and bus_address.
start_session_bus() {
  mkdir -p "$scratch/bus-home"
  env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$scratch/bus-home" XDG_RUNTIME_DIR="$scratch/runtime" \
    setsid dbus-daemon --session --nofork --address="unix:path=$scratch/bus" --print-address=4 \
    4>"$scratch/bus-address" >"$shots/bus.log" 2>&1 &
  bus_pid=$!
  poll -p "$bus_pid" "the session bus did not start" -l "$shots/bus.log" "$wait_s" test -s "$scratch/bus-address" ||
    fail "the session bus gave no address"
  bus_address=$(head -n 1 "$scratch/bus-address")
}

stop_desktop() {
  set +e # whatever made the script end, everything started here ends
  local pid
  for pid in ${game_pid:-} ${reader_pid:-} ${portal_pid:-} ${wm_pid:-} ${xvfb_pid:-} ${watchdog_pid:-}; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  if [ -n "${bus_pid:-}" ]; then
    kill -- "-$bus_pid" 2>/dev/null
    wait "$bus_pid" 2>/dev/null
  fi
  rm -rf "$scratch"
}

# start_game DIR COMMAND...: runs the game in DIR, as a desktop launcher
# would, with a home and a runtime folder of its own.
start_game() {
  local dir=$1
  shift
  # A sanitized build's options (its leak suppressions among them) go along.
  local sanitizers=()
  local name
  for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -z "${!name:-}" ] || sanitizers+=("$name=${!name}")
  done
  (cd "$dir" && exec env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$scratch/game-home" \
     XDG_RUNTIME_DIR="$scratch/game-runtime" QT_QPA_PLATFORM=xcb PULSE_SERVER="unix:$scratch/no-sound-server" \
     "${game_env[@]}" "${sanitizers[@]}" "$@") >"$shots/game.log" 2>&1 &
  game_pid=$!
}

# game_ends_with_0 [ALLOWED]: waits for the game to end by itself; fails
# unless its exit code is 0 and it wrote nothing, and printed nothing or
# exactly what the file ALLOWED holds. Files of the system's libraries whose
# paths match the regex library_writes, if set, don't count.
game_ends_with_0() {
  local code=0
  poll "$wait_s" ended "$game_pid" || fail "the game did not end"
  wait "$game_pid" || code=$?
  game_pid=
  [ "$code" -eq 0 ] || fail "the game ended with exit code $code, having printed: $(cat "$shots/game.log")"
  [ ! -s "$shots/game.log" ] || { [ -n "${1:-}" ] && cmp -s "$1" "$shots/game.log"; } \
    || fail "the game printed: $(cat "$shots/game.log")"
  local written
  written=$(find "$scratch/game-home" "$scratch/game-runtime" -mindepth 1 | grep -Ev "${library_writes:-^$}" || true)
  [ -z "$written" ] || fail "the game wrote: $written"
}

# visible_window TITLE_REGEX: the id of a shown window of the game whose whole
# title matches, or nothing. (xdotool's own title search misses titles
# outside Latin-1.)
visible_window() {
  local id
  for id in $(xdotool search --onlyvisible --class '^tappomat$' 2>/dev/null); do
    [[ "$(xdotool getwindowname "$id" 2>/dev/null)" =~ ^($1)$ ]] && { echo "$id"; return; }
  done
  return 0
}

# wait_window TITLE_REGEX [SECONDS]: waits for such a window and prints its id.
wait_window() {
  local id
  poll -p "$game_pid" "the game ended before a window \"$1\" showed" "${2:-$wait_s}" window_shows "$1" ||
    fail "no window \"$1\" showed"
  echo "$id"
}

# window_shows TITLE_REGEX: true once visible_window finds one; sets id.
window_shows() { id=$(visible_window "$1") && [ -n "$id" ]; }

# press WINDOW KEYS...: gives WINDOW the focus and types the keys.
press() {
  local id=$1
  shift
  timeout "$wait_s" xdotool windowactivate --sync "$id" key --clearmodifiers "$@" \
    || fail "window $id could not be given the keys $*"
}

screenshot() { import -window root "$shots/screen-$1.png"; }

# field_of WINDOW NAME: saves the play field as seen on screen; the field lies
# at the bottom of the client area, above the bar, whatever the menu's height.
# Its bottom row is left out: the bar lies over it.
field_of() {
  local id=$1 name=$2 w h
  import -window "$id" "$shots/$name-window.png"
  read -r w h < <(identify -format '%w %h\n' "$shots/$name-window.png")
  local scale=$(( w * 1000 / field_px ))
  local side=$(( field_px * scale / 1000 )) top=$(( h - client_px * scale / 1000 ))
  convert "$shots/$name-window.png" -crop "${side}x$(( side - 1 ))+0+${top}" +repage "$shots/$name.png"
}

colours_in() { identify -format '%k' "$shots/$1.png"; }

# scaled N: N layout pixels at the scale, rounded as Qt rounds a window's size.
scaled() { awk -v n="$1" -v scale="${scale:-1}" 'BEGIN { printf "%d\n", int(n * scale + 0.5) }'; }

# colourful NAME X Y WIDTH HEIGHT: how many pixels of that part of a saved
# picture have a colour to them. The targets, the bars and their text are
# grey; the sample background is anything but.
colourful() {
  convert "$shots/$1.png" -crop "${4}x$5+$2+$3" +repage -colorspace HCL -channel G -separate +channel \
    -threshold 10% -format '%[fx:round(mean * w * h)]' info:
}

# differing A B [FUZZ%]: how many pixels differ between two saved pictures.
# ImageMagick 6 says a whole count; 7.1 says it to six digits ("25436.9",
# "4e+06" from a million on) with the fraction after it in brackets. Anything
# else it says (an error) is passed on as it is, and no comparison takes it.
# A part of a pixel counts as a pixel: only the same pictures say 0.
differing() {
  compare -metric AE -fuzz "${3:-0}%" "$shots/$1.png" "$shots/$2.png" null: 2>&1 |
    awk 'NR == 1 && $1 ~ /^[0-9]+(\.[0-9]+)?(e\+?[0-9]+)?$/ { n = int($1); print n + ($1 > n); next } { print }' || true
}

# start_screen_reader: starts the screen reader (screen_reader.py serve),
# one process for all the test's readings, and turns accessibility on for
# the session, as a screen reader does when it starts.
start_screen_reader() {
  local script
  script=$(dirname "${BASH_SOURCE[0]}")/screen_reader.py
  coproc reader { exec env -i PATH="$PATH" HOME="$scratch/bus-home" DBUS_SESSION_BUS_ADDRESS="$bus_address" \
    /usr/bin/python3 "$script" serve 2>>"$shots/screen-reader.log"; }
  reader_pid=$reader_PID
  # Bash closes a coprocess's own descriptors in subshells other than
  # substitutions, as a reading inside a pipeline would be: copies stay open.
  exec {to_reader}>&"${reader[1]}" {from_reader}<&"${reader[0]}"
  screen_reader enable || fail "accessibility could not be turned on"
}

# screen_reader COMMAND...: reads the game's windows through the
# accessibility bus, as a screen reader does (see screen_reader.py); false
# where it finds nothing. Each reading is logged with its time and how long
# it took; one that takes wait_s counts as not found, and its answer, should
# it come later, is passed over.
screen_reader() {
  local ask=${EPOCHREALTIME/./} until=$(( SECONDS + wait_s )) line code=1
  echo "$(date +%T.%N) $*" >>"$shots/screen-reader.log"
  kill -0 "${reader_pid:-}" 2>/dev/null || { echo "  the screen reader has ended" >>"$shots/screen-reader.log"; return 1; }
  { printf '%s' "$ask"; printf '\t%s' "$@"; echo; } >&"$to_reader"
  while (( SECONDS < until )) && IFS= read -r -t $(( until - SECONDS )) line <&"$from_reader"; do
    case $line in
      "$ask>"*) echo "${line#"$ask>"}" ;;
      "$ask="*) code=${line#"$ask="}; break ;;
    esac
  done
  echo "  $1: exit code $code after $(( (${EPOCHREALTIME/./} - ask) / 1000 )) ms" >>"$shots/screen-reader.log"
  return "$code"
}

# read_until PATTERN COMMAND...: the screen reader's reading that matches the
# whole of PATTERN, asked again until it does or wait_s have passed.
read_until() {
  local said= found=0
  poll "$wait_s" reads "$@" || found=1
  echo "$said"
  return $found
}

# reads PATTERN COMMAND...: true if the screen reader's reading matches the whole of PATTERN; sets said.
reads() {
  local pattern=$1
  shift
  said=$(screen_reader "$@") && [[ "$said" =~ ^($pattern)$ ]]
}

# need_screen_reader: skips unless the accessibility bus and its Python bindings are there.
need_screen_reader() {
  [ -x /usr/libexec/at-spi-bus-launcher ] && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null \
    || { echo "AT-SPI or its Python bindings are not installed: nothing reads the window"; exit $skipped; }
}

# click_until_it_scores [MAP]: clicks the targets that are up, where the
# screen reader says they are, until the score label shows a score; sets
# score. MAP, if given, is a command turning the reader's "x y" into the
# screen's.
click_until_it_scores() {
  score=0
  poll -e 0 "$pop_up_s" a_click_scores "${1:-}" || { screenshot clicked; fail "no click on a target scored"; }
  screenshot clicked
}

# a_click_scores MAP: clicks the largest target that is up, if one is, and
# reads the score label; true once it shows a score, in score. Nothing slow
# comes between the reading and the click: a target is up for 0.5 to 1.5 s.
a_click_scores() {
  local map=$1 x y label
  # The largest target that is up: it lies over whatever it overlaps.
  if read -r x y < <(screen_reader targets); then
    [ -z "$map" ] || read -r x y < <($map "$x" "$y")
    xdotool mousemove "$x" "$y" click 1
  fi
  sleep 0.3 # the label shows the score on the next tick
  # A reading the game was too busy to answer is asked again.
  label=$(screen_reader score) || return 1
  [[ "$label" =~ ^Score\ =\ ([0-9]+)$ ]] || fail "the score label reads \"$label\""
  score=${BASH_REMATCH[1]}
  (( score > 0 ))
}

# totals_agree: with the final dialog up, it and the score label tell the
# same total, as a screen reader reads them, and no less than score.
totals_agree() {
  local final said
  final=$(read_until 'Score = [0-9]+' score) || fail "the label reads \"$final\" at the end"
  said=$(read_until 'Your Total Score is \[[0-9]+\]' dialog '情報') || fail "the final dialog says \"$said\""
  [[ "$final" =~ ^Score\ =\ ([0-9]+)$ ]] && (( BASH_REMATCH[1] >= score )) || fail "the label reads \"$final\" at the end"
  [ "$said" = "Your Total Score is [${final#Score = }]" ] || fail "the final dialog says \"$said\" beside \"$final\""
}
