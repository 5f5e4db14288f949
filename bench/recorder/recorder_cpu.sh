#!/usr/bin/env bash
# The real recorder, offscreen, records a programme of songs from the file capture device;
# prints the CPU time it used while recording as a percentage of one core, as JSON.
# Usage: recorder_cpu.sh [seconds]   (default 60; needs build/bin/sonvale and sox)
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_MEASURED="${1:-60}"
BIN="${SONVALE_BIN:-build/bin}"
WARMUP=5

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Songs of 20 to 40 s with 2 s pauses, longer than the measurement.
parts=()
total=0
k=0
while [ "$total" -lt $((SECONDS_MEASURED + WARMUP + 20)) ]; do
  len=$((20 + (k * 7) % 21))
  sox -n -r 44100 -c 2 -b 16 "$work/song$k.wav" synth "$len" sine $((220 + 55 * k)) sine $((330 + 40 * k)) gain -8
  sox -n -r 44100 -c 2 -b 16 "$work/pause$k.wav" trim 0 2
  parts+=("$work/song$k.wav" "$work/pause$k.wav")
  total=$((total + len + 2))
  k=$((k + 1))
done
sox "${parts[@]}" "$work/programme.wav"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run" SONVALE_REGISTRY_DIR="$work/registry"
export SONVALE_CAPTURE_FILE="$work/programme.wav" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME/Sonvale" "$HOME/Music" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
sed -e 's/^Language=$/Language=english/' -e 's/^NoStartupInfo=0$/NoStartupInfo=1/' \
    -e "s|^MusicPath=.*|MusicPath=$HOME/Music|" -e "s|^LogFilePath=.*|LogFilePath=$XDG_CONFIG_HOME/Sonvale/log|" \
    "$BIN/Sonvale.ini" > "$XDG_CONFIG_HOME/Sonvale/Sonvale.ini"

"$BIN/sonvale" -auto -dontask >"$work/out.log" 2>&1 &
pid=$!
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep "$WARMUP"
t0=$(ticks)
w0=$(date +%s.%N)
sleep "$SECONDS_MEASURED"
t1=$(ticks)
w1=$(date +%s.%N)
hz=$(getconf CLK_TCK)
awk -v t0="$t0" -v t1="$t1" -v w0="$w0" -v w1="$w1" -v hz="$hz" 'BEGIN {
  cpu = (t1 - t0) / hz; wall = w1 - w0;
  printf "{\n  \"benchmarks\": [\n    {\"name\": \"recorder_recording\", \"real_time\": %.3f, \"cpu_time\": %.3f, \"time_unit\": \"s\", \"cpu_percent_of_one_core\": %.3f}\n  ]\n}\n", wall, cpu, 100 * cpu / wall
}'
