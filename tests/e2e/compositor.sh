# A Wayland compositor of a player's desktop in Xvfb, for the end-to-end tests and the benchmarks (sourced after session.sh).
# SPDX-License-Identifier: MIT
#
# COMPOSITOR is one of:
#   mutter  GNOME's (--nested up to mutter 48; from mutter 50 on, which has no
#           --nested, its development kit: a viewer window that shows the
#           output through PipeWire and hands it the viewer's input); it draws
#           no frames, so Qt draws the title bar
#   kwin    KDE's (--x11-display); it frames each window itself, with breeze
#   weston  its kiosk shell, which centres every window on its output
#           (Weston 10, as on Debian 12; later kiosk shells full-screen the game)
# The compositor's output, screen_w by screen_h, shows at output_x,output_y
# on the X screen (the origin, but for the development kit's viewer, whose
# title bar lies above it) at its own size, so a point on the output is a
# point for xdotool; the keys typed into the compositor's window go to the
# window it has active. Set compositor, screen_w, screen_h and socket_name
# before start_display (with the size display_size gives) and
# start_compositor; that sets runtime, the folder that holds the
# compositor's socket. Set output_scale too for an output of that scale, as
# the desktop's display settings give it, which the compositor tells its
# clients (kwin 6 alone: need_compositor skips elsewhere); its output is
# still screen_w by screen_h device pixels.
output_x=0 output_y=0 output_scale=${output_scale:-1}
readonly devkit_title='Mutter Development Kit'

# mutter_devkit: true where mutter runs nested only in its development kit.
mutter_devkit() { [[ "$(mutter --help 2>&1)" != *--nested* ]]; }

# display_size: WIDTHxHEIGHT of the X screen the compositor's output needs;
# the development kit's viewer adds its title bar and borders.
display_size() {
  if [ "$compositor" = mutter ] && mutter_devkit; then
    echo "$(( screen_w + 100 ))x$(( screen_h + 100 ))"
  else
    echo "${screen_w}x$screen_h"
  fi
}

# need_compositor: skips unless COMPOSITOR and what drives it are installed, and it can host the game.
need_compositor() {
  case $compositor in
    mutter)
      need_tools Xvfb mutter dbus-daemon xdotool import convert compare
      # Its development kit reads the monitor's size over D-Bus, through Python's bindings.
      if mutter_devkit; then
        [ -x /usr/libexec/mutter-devkit ] && command -v pipewire >/dev/null && command -v wireplumber >/dev/null &&
          /usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null ||
          { echo "this mutter nests only in its development kit, and mutter-devkit (mutter-dev-bin), PipeWire, WirePlumber or Python's GObject bindings are not installed"; exit $skipped; }
      fi
      ;;
    kwin)
      need_tools Xvfb kwin_wayland dbus-daemon xdotool import convert compare
      # kwin 6 takes its outputs' scales from its own output configuration;
      # kwin 5.27 has none (nested, its --scale gives the scale, and makes its
      # window as much larger than the output).
      if [ "$output_scale" != 1 ]; then
        # (A copy of it runs, as start_compositor tells why.)
        local copy kwin_major=
        copy=$(mktemp -d)
        cp "$(command -v kwin_wayland)" "$copy/kwin_wayland" &&
          kwin_major=$("$copy/kwin_wayland" --version 2>/dev/null | sed -n 's/^kwin \([0-9]*\)\..*/\1/p')
        rm -rf "$copy"
        (( ${kwin_major:-0} >= 6 )) ||
          { echo "kwin ${kwin_major:-?} takes no output scale from its own output configuration: an output at $output_scale is not set up there"; exit $skipped; }
      fi
      ;;
    weston) need_tools Xvfb weston dbus-daemon xdotool import convert compare ;;
    *) echo "no such compositor: $compositor (mutter, kwin or weston)" >&2; exit 2 ;;
  esac
  [ "$output_scale" = 1 ] || [ "$compositor" = kwin ] ||
    { echo "an output scale of the compositor's own is set up for kwin alone" >&2; exit 2; }
  if [ "$compositor" = weston ]; then
    # Weston 12 and later (Debian 13 has 14): under its X11 backend the kiosk
    # shell answers a new window's first commit only after about a minute,
    # and it asks for a full-screen window, which Qt 6.8 then makes the
    # fixed-size game window. Mutter and kwin run there.
    local major
    major=$(weston --version 2>/dev/null | sed -n 's/^weston \([0-9]*\)\..*/\1/p')
    (( ${major:-0} < 12 )) ||
      { echo "Weston $major's kiosk shell full-screens the game and is a minute late to show it: not driven there"; exit $skipped; }
  fi
}

# start_compositor: the compositor in Xvfb, with a runtime folder, a home and
# settings of its own; sets wm_pid (stopped with the desktop) and
# compositor_window, gives that window the keyboard, and saves the empty
# desktop as "desktop".
start_compositor() {
  runtime=$scratch/compositor-runtime
  mkdir -m 700 "$runtime"
  mkdir "$scratch/compositor-home" "$scratch/compositor-config"
  local run=(env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$scratch/compositor-home" XDG_RUNTIME_DIR="$runtime"
    XDG_CONFIG_HOME="$scratch/compositor-config" DBUS_SESSION_BUS_ADDRESS="$bus_address" LANG=C.UTF-8)
  case $compositor in
    mutter)
      # Its settings in memory, the defaults: nothing written to a home.
      if mutter_devkit; then
        # The viewer takes the output through PipeWire, whose session
        # manager is WirePlumber; the output takes the size of the viewer.
        "${run[@]}" pipewire >"$shots/pipewire.log" 2>&1 &
        screen_cast_pids=($!)
        trap 'stop_desktop; stop_screen_cast' EXIT
        poll -p "${screen_cast_pids[0]}" "PipeWire did not start" -l "$shots/pipewire.log" "$wait_s" \
          test -S "$runtime/pipewire-0" || fail "PipeWire took no clients"
        "${run[@]}" wireplumber >"$shots/wireplumber.log" 2>&1 &
        screen_cast_pids+=($!)
        start_devkit_mutter
      else
        "${run[@]}" MUTTER_DEBUG_DUMMY_MODE_SPECS="${screen_w}x$screen_h" GSETTINGS_BACKEND=memory \
          mutter --nested --wayland --no-x11 --wayland-display=$socket_name >"$shots/mutter.log" 2>&1 &
      fi
      ;;
    kwin)
      # kwin_wayland carries a file capability (CAP_SYS_RESOURCE; from kwin
      # 6.7 on CAP_SYS_NICE), and the kernel refuses to run it where that
      # capability is out of bounds, as in many containers; a copy has none,
      # and kwin does without it. The copy keeps the name: kwin 6.7 takes its
      # own Qt platform plugin only under it.
      cp "$(command -v kwin_wayland)" "$scratch/kwin_wayland"
      # No shadows: where the screen changes is the window and its frame.
      printf '[Common]\nShadowSize=ShadowNone\n' >"$scratch/compositor-config/breezerc"
      # The output's scale, as the display settings store it for kwin 6:
      # kwin finds its one output there by the EDID it lacks, and its mode
      # is its window's. (Its --scale makes the window larger instead, and
      # the output's scale stays 1.)
      [ "$output_scale" = 1 ] || kwin_output_config >"$scratch/compositor-config/kwinoutputconfig.json"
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
  explained_logs+=("$compositor's last lines|$compositor.log|10")
  go_with_the_script
  # Under load, mutter's viewer, a GTK program that mutter starts itself,
  # now and then fails to open the X display in its first second ("Failed
  # to open display"), and mutter ends with it. Nothing of the game has run
  # yet: mutter is started once more, with a viewer of its own.
  if [ "$compositor" = mutter ] && mutter_devkit && viewer_failed; then
    kill "$watchdog_pid" 2>/dev/null || true
    mv "$shots/mutter.log" "$shots/mutter-first.log"
    echo "mutter's viewer could not open the X display, and mutter ended (mutter-first.log): started again"
    start_devkit_mutter
    wm_pid=$!
    go_with_the_script
  fi
  poll -p "$wm_pid" "$compositor did not start" -l "$shots/$compositor.log" "$wait_s" shows_its_output ||
    fail "$compositor showed no output window"
  compositor_window=$(( compositor_window )) # in decimal, as xdotool prints ids
  [ -z "${screen_cast_pids[*]:-}" ] || fit_the_viewer
  # The window keeps the keyboard from now on, with no X window manager to
  # move it.
  timeout "$wait_s" xdotool windowfocus --sync "$compositor_window" || fail "$compositor's window could not be given the keyboard"
  park_pointer
  settled desktop
  # Mutter and Weston paint a background over the window's first black; kwin's desktop is black.
  [ "$compositor" = kwin ] || poll "$wait_s" desktop_painted || fail "$compositor drew no desktop"
  # Until the first window maps, kwin 6.7 shows on its black desktop a
  # picture of its pointer, many times its size: the desktop the windows are
  # told from is black, but for the corner where the pointer is parked.
  [ "$compositor" != kwin ] || convert "$shots/screen-desktop.png" -fill black \
    -draw "rectangle 0,0 $(( screen_w - 65 )),$(( screen_h - 1 ))" -draw "rectangle 0,0 $(( screen_w - 1 )),$(( screen_h - 65 ))" \
    "$shots/screen-desktop.png"
}

# start_devkit_mutter: mutter in its development kit, with start_compositor's environment (run).
start_devkit_mutter() {
  "${run[@]}" GSETTINGS_BACKEND=memory \
    mutter --devkit --wayland --no-x11 --wayland-display=$socket_name >"$shots/mutter.log" 2>&1 &
}

# viewer_failed: waits until mutter shows its output or ends; true where it
# ended because its viewer could not open the X display.
viewer_failed() {
  poll "$wait_s" shown_or_ended || fail "$compositor showed no output window"
  ended "$wm_pid" && grep -q 'Failed to open display' "$shots/mutter.log"
}

shown_or_ended() { shows_its_output || ended "$wm_pid"; }

# go_with_the_script: should this script be killed outright, the compositor
# (wm_pid) goes with the display (kwin left without its X server spins a
# core); sets watchdog_pid, the process that sees to it.
go_with_the_script() {
  local script=$$ compositor_pid=$wm_pid
  (while kill -0 "$script"; do sleep 1; done; kill "$compositor_pid" ${screen_cast_pids[@]+"${screen_cast_pids[@]}"}) >/dev/null 2>&1 &
  watchdog_pid=$!
}

# kwin_output_config: kwin 6's output configuration (kwinoutputconfig.json)
# for one output, screen_w by screen_h at output_scale.
kwin_output_config() {
  cat <<JSON
[
  {"name": "outputs", "data": [
    {"connectorName": "X11-0", "mode": {"width": $screen_w, "height": $screen_h, "refreshRate": 60000}, "scale": $output_scale}
  ]},
  {"name": "setups", "data": [
    {"lidClosed": false, "outputs": [{"enabled": true, "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}
  ]}
]
JSON
}

# shows_its_output: true once the compositor takes clients and its output
# window, the whole screen's size (or the development kit's viewer), is up;
# sets compositor_window.
shows_its_output() {
  [ -S "$runtime/$socket_name" ] && compositor_window=$(xwininfo -root -children 2>/dev/null |
      awk -v size="${screen_w}x$screen_h" -v viewer="\"$devkit_title\":" '$1 ~ /^0x/ &&
        (index($0, " " size "+0+0") || (index($0, viewer) && !index($0, " 1x1+"))) { print $1; exit }') &&
    [ -n "$compositor_window" ]
}

# monitor_size: "WIDTH HEIGHT" of mutter's one monitor, as it tells it on D-Bus.
monitor_size() {
  env -i PATH="$PATH" HOME="$scratch/bus-home" DBUS_SESSION_BUS_ADDRESS="$bus_address" /usr/bin/python3 -c '
from gi.repository import Gio
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
state = bus.call_sync("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                      "org.gnome.Mutter.DisplayConfig", "GetCurrentState", None, None, Gio.DBusCallFlags.NONE, 5000, None)
for _, modes, _ in state.unpack()[1]:
    for mode in modes:
        if mode[6].get("is-current"):
            print(mode[1], mode[2])
' 2>/dev/null
}

# monitor_is [SIZE]: true once mutter tells its monitor, of that "WIDTH HEIGHT" if given; sets monitor.
monitor_is() { monitor=$(monitor_size) && [[ "$monitor" =~ ^[0-9]+\ [0-9]+$ ]] && [ "$monitor" = "${1:-$monitor}" ]; }

# fit_the_viewer: sizes the development kit's viewer so that the output
# inside it, which follows the viewer's size, is screen_w by screen_h; sets
# output_x and output_y, where it lies on the X screen. The viewer's borders
# are as wide at the bottom as at the sides; its title bar lies above.
fit_the_viewer() {
  local x y w h around_w around_h monitor=
  poll -p "$wm_pid" "mutter ended" -l "$shots/mutter.log" "$wait_s" monitor_is || fail "mutter tells no monitor"
  read -r x y w h < <(xwininfo -id "$compositor_window" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width/{w=$NF} /^ *Height/{h=$NF} END{print x, y, w, h}')
  around_w=$(( w - ${monitor% *} )) around_h=$(( h - ${monitor#* } ))
  timeout "$wait_s" xdotool windowsize --sync "$compositor_window" $(( screen_w + around_w )) $(( screen_h + around_h )) ||
    fail "the development kit's viewer could not be sized"
  poll -p "$wm_pid" "mutter ended" -l "$shots/mutter.log" "$wait_s" monitor_is "$screen_w $screen_h" || fail "the output is $monitor in a viewer sized for ${screen_w}x$screen_h"
  output_x=$(( x + around_w / 2 )) output_y=$(( y + around_h - around_w / 2 ))
}

# stop_screen_cast: ends PipeWire and WirePlumber, where the compositor needed them.
stop_screen_cast() {
  local pid
  for pid in ${screen_cast_pids[@]+"${screen_cast_pids[@]}"}; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
}

# desktop_painted: true if the saved desktop is more than the output's first black; else saves it again.
desktop_painted() {
  [ "$(pixel screen-desktop $(( output_x + screen_w / 2 )) $(( output_y + screen_h / 2 )))" != 000000 ] ||
    { settled desktop; false; }
}

# park_pointer: the pointer in the output's bottom-right corner, over the
# desktop, where the compositor draws the same arrow in every picture.
park_pointer() {
  timeout "$wait_s" xdotool mousemove --sync $(( output_x + screen_w - 1 )) $(( output_y + screen_h - 1 )) ||
    fail "the pointer could not move"
}

# pixel NAME X Y: the colour of a saved picture's pixel, RRGGBB.
pixel() { convert "$shots/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# changed A B: "WIDTHxHEIGHT+X+Y" of the smallest box holding every pixel that differs between two saved
# pictures by more than the dithering of a background drawn again.
# Where they are the same, ImageMagick 6 says 0x0+0+0, and 7.1 says an empty box at their far corner, with a
# warning: either is 0x0+0+0 here.
changed() {
  local box
  box=$(convert "$shots/$1.png" "$shots/$2.png" -compose difference -composite -threshold 2% -format '%@' info: 2>/dev/null) ||
    true
  [[ "$box" =~ ^(0x[0-9]+|[0-9]+x0)\+ ]] && box=0x0+0+0
  echo "$box"
}

# type_keys KEYS...: types into the compositor's window, which hands them to the window it has active.
type_keys() {
  [ "$(xdotool getwindowfocus)" = "$compositor_window" ] || fail "$compositor's window lost the keyboard"
  timeout "$wait_s" xdotool key --clearmodifiers "$@" || fail "the keys $* could not be typed"
}

# settled NAME: saves the screen once it stays the same for a moment.
settled() {
  screenshot "$1-a"
  poll -e 0 "$wait_s" stays_the_same "$1" || fail "the screen did not settle for $1"
  rm "$shots/screen-$1-a.png"
}

# stays_the_same NAME: true if the screen, saved again as NAME after a
# moment, is what NAME-a holds; else that becomes NAME-a.
stays_the_same() {
  sleep 0.5 && screenshot "$1" && [ "$(differing "screen-$1-a" "screen-$1")" = 0 ] ||
    { mv "$shots/screen-$1.png" "$shots/screen-$1-a.png"; false; }
}
