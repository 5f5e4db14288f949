#!/usr/bin/env bash
# Start to first recorded sample: the real recorder, offscreen, on a profile past its first
# start, recording from the file capture device; the time from the program's start until its
# temporary WAV holds audio. Prints the runs and their median as JSON.
# Usage: first_sample.sh [runs]   (default 5; needs build/bin/sonvale and sox)
cd "$(dirname "$0")/../.."
RUNS="${1:-5}"
source bench/recorder/profile.sh

make_programme 60
first_start

now_ms() { echo $(($(date +%s%N) / 1000000)); }
times=()
for _ in $(seq "$RUNS"); do
  rm -rf "$RECORDING_FOLDER"
  t0=$(now_ms)
  "$BIN/sonvale" -auto -dontask >>"$work/out.log" 2>&1 </dev/null &
  pid=$!
  got=""
  while [ -z "$got" ] && kill -0 "$pid" 2>/dev/null; do
    # The header alone is 44 bytes; anything past it is audio.
    for f in "$RECORDING_FOLDER"/*.wav; do
      if [ -f "$f" ] && [ "$(stat -c %s "$f")" -gt 1024 ]; then got=$(now_ms); fi
    done
    [ -n "$got" ] || sleep 0.005
    [ $(($(now_ms) - t0)) -lt 20000 ] || break
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  [ -n "$got" ] || { echo "no audio recorded within 20 s; see $work/out.log" >&2; exit 1; }
  times+=($((got - t0)))
done
printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$RUNS" '{ t[NR] = $1 } END {
  m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2;
  printf "{\n  \"benchmarks\": [\n    {\"name\": \"recorder_first_sample\", \"runs\": %d, \"real_time\": %.0f, \"min_time\": %d, \"max_time\": %d, \"time_unit\": \"ms\"}\n  ]\n}\n", runs, m, t[1], t[NR]
}'
