# A private sound server for the game, with a silent sink and a recorder of it (sourced by the scenarios after session.sh).
# SPDX-License-Identifier: MIT
#
# The server lives in the scratch folder with its socket, runtime and state
# folders, no user configuration and no other clients; the game finds it
# through game_env. A test can freeze it, kill it and start it again, as a
# desktop's sound server may hang or crash.

readonly sound_sink=tappomat_test
readonly sound_rate=22050

# need_sound_tools: skips unless the sound server and its client tools are installed.
need_sound_tools() { need_tools pulseaudio parec pactl python3; }

# start_sound_server: starts the server (again, after stop_sound_server) and
# waits until it takes clients; the game's environment points at it.
start_sound_server() {
  sound_dir=$scratch/sound
  mkdir -p "$sound_dir/config" "$sound_dir/runtime" "$sound_dir/state"
  sound_env=(PATH="$PATH" HOME="$sound_dir" XDG_CONFIG_HOME="$sound_dir/config" XDG_RUNTIME_DIR="$sound_dir"
             PULSE_RUNTIME_PATH="$sound_dir/runtime" PULSE_STATE_PATH="$sound_dir/state"
             PULSE_SERVER="unix:$sound_dir/native")
  env -i "${sound_env[@]}" pulseaudio --daemonize=no -n --use-pid-file=no --exit-idle-time=-1 --disable-shm=yes \
    --load="module-null-sink sink_name=$sound_sink" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$sound_dir/native" >>"$shots/sound-server.log" 2>&1 &
  sound_pid=$!
  # Should this script be killed outright, the server goes too, even frozen.
  local script=$$ server=$sound_pid
  (while kill -0 "$script" && kill -0 "$server"; do sleep 1; done; kill -KILL "$server") >/dev/null 2>&1 &
  poll -p "$sound_pid" "the sound server did not start" -l "$shots/sound-server.log" "$wait_s" takes_clients ||
    fail "the sound server took no clients"
  game_env+=(PULSE_SERVER="unix:$sound_dir/native")
  # What the sound libraries keep in any desktop user's home, once they have
  # talked to a server: PulseAudio's client cookie and libcanberra's cache of
  # the theme's sounds. They are theirs, not the game's.
  library_writes="^$scratch/game-home/(\.config(/pulse(/cookie)?)?|\.cache(/event-sound-cache\.tdb\.[^/]*)?)\$"
  trap 'stop_sound_server; stop_desktop' EXIT
}

takes_clients() { env -i "${sound_env[@]}" pactl info >/dev/null 2>&1; }

# stop_sound_server [SIGNAL]: ends the server, by default as a crash does.
stop_sound_server() {
  [ -n "${sound_pid:-}" ] || return 0
  stop_sink_recorder
  kill "-${1:-KILL}" "$sound_pid" 2>/dev/null || true
  kill -CONT "$sound_pid" 2>/dev/null || true # a frozen one can't end otherwise
  wait "$sound_pid" 2>/dev/null || true
  sound_pid=
}

freeze_sound_server() { kill -STOP "$sound_pid"; }
thaw_sound_server() { kill -CONT "$sound_pid"; }

# record_sink NAME: records what the sink plays, from now on, as raw 16-bit mono in NAME.raw.
record_sink() {
  stop_sink_recorder
  recording=$sound_dir/$1.raw
  env -i "${sound_env[@]}" parec --device="$sound_sink.monitor" --format=s16le --channels=1 --rate=$sound_rate \
    --raw --latency-msec=20 >"$recording" 2>>"$shots/recorder.log" &
  recorder_pid=$!
  poll -p "$recorder_pid" "the recorder did not start" -l "$shots/recorder.log" "$wait_s" test -s "$recording" ||
    fail "the recording did not start"
}

stop_sink_recorder() {
  [ -n "${recorder_pid:-}" ] || return 0
  kill "$recorder_pid" 2>/dev/null || true
  wait "$recorder_pid" 2>/dev/null || true
  recorder_pid=
}

# heard_within SECONDS: waits until the recording holds something louder
# than silence (well above rounding noise, well below any sound).
heard_within() { poll -e 0.5 "$1" sounds_in "$recording"; }

# sounds_in RAW: true if the recording RAW holds something louder than silence.
sounds_in() {
  /usr/bin/python3 -c '
import array, sys
data = open(sys.argv[1], "rb").read()
samples = array.array("h", data[:len(data) // 2 * 2])
if sys.byteorder == "big":
    samples.byteswap()
sys.exit(0 if any(abs(s) > 256 for s in samples) else 1)' "$1"
}
