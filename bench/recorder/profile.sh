# Sourced by the recorder benchmarks: a private folder of the user's own (mode 0700, never the
# shared /tmp) with a home, a session tree and a user INI that asks nothing, a programme of
# songs for the file capture device, and a first start already made on that profile, so a
# measurement sees the recorder as it runs every day. Needs build/bin/sonvale and sox.
set -euo pipefail
BIN="${SONVALE_BIN:-build/bin}"
base="${XDG_CACHE_HOME:-$HOME/.cache}"
mkdir -p "$base"
work=$(mktemp -d "$base/sonvale-bench.XXXXXX")
chmod 700 "$work"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Songs of 20 to 40 s with 2 s pauses, at least $1 seconds of them.
make_programme() {
  local want="$1" parts=() total=0 k=0 len
  while [ "$total" -lt "$want" ]; do
    len=$((20 + (k * 13) % 21))
    sox -n -r 44100 -c 2 -b 16 "$work/song$k.wav" synth "$len" sine $((220 + 55 * k)) sine $((330 + 40 * k)) gain -8
    sox -n -r 44100 -c 2 -b 16 "$work/pause$k.wav" trim 0 2
    parts+=("$work/song$k.wav" "$work/pause$k.wav")
    total=$((total + len + 2))
    k=$((k + 1))
  done
  sox "${parts[@]}" "$work/programme.wav"
  rm -f "$work"/song*.wav "$work"/pause*.wav
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run" SONVALE_REGISTRY_DIR="$work/registry"
export SONVALE_CAPTURE_FILE="$work/programme.wav" QT_QPA_PLATFORM=offscreen
unset TMPDIR DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME/Sonvale" "$HOME/Music" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
sed -e 's/^Language=$/Language=english/' -e 's/^NoStartupInfo=0$/NoStartupInfo=1/' \
    -e "s|^MusicPath=.*|MusicPath=$HOME/Music|" -e "s|^LogFilePath=.*|LogFilePath=$XDG_CONFIG_HOME/Sonvale/log|" \
    "$BIN/Sonvale.ini" > "$XDG_CONFIG_HOME/Sonvale/Sonvale.ini"
RECORDING_FOLDER="$XDG_CACHE_HOME/Sonvale/sonvale"

# The first start on the profile (it stores the device list and the window places): a few
# seconds, ended as a user ends it.
first_start() {
  "$BIN/sonvale" -dontask >"$work/first-start.log" 2>&1 </dev/null &
  pid=$!
  sleep 4
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  rm -rf "$RECORDING_FOLDER"
  # Today's update check is made (it runs once a day, a minute after the start), so the
  # measured minutes are those of any other start that day.
  local hive="$SONVALE_REGISTRY_DIR/HKCU.reg"
  mkdir -p "$SONVALE_REGISTRY_DIR"
  [ -s "$hive" ] || echo "SonvaleHive 1" > "$hive"
  grep -q '"NextUpdateCheck"' "$hive" || printf 'key Software\\Quenlor\\Sonvale\\Flags\n  "NextUpdateCheck" sz "%d"\n' \
    $(( $(date -u -d "$(date +%F)" +%s) / 86400 + 25569 + 1 )) >> "$hive" # tomorrow, local time
}
