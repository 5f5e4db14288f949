#!/usr/bin/env bash
# Start to first recorded sample: the real recorder, offscreen, on a profile past its first
# start, recording from the file capture device. The device hands out the programme in real
# time from its first sample, a period at a time: once its read position in the capture file
# has passed the header, the first sample was recorded that much programme earlier (an upper
# bound: it is seen a little late). The programme plays from there into the temporary WAV;
# also the time until that WAV holds audio, which waits for the window. Prints the runs and
# their medians as JSON.
# Usage: first_sample.sh [runs]   (default 5; needs build/bin/sonvale and sox)
cd "$(dirname "$0")/../.."
RUNS="${1:-5}"
source bench/recorder/profile.sh

make_programme 60
first_start

now_ms() { echo $(($(date +%s%N) / 1000000)); }
programme=$(readlink -f "$SONVALE_CAPTURE_FILE")
# Milliseconds of programme the recorder has read past the 44-byte header (16-bit stereo at
# 44.1 kHz); fails while it has read none.
programme_read_ms() {
  local fd
  for fd in /proc/"$1"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$programme" ] || continue
    awk '$1 == "pos:" && $2 > 44 { printf "%d\n", ($2 - 44) / 176.4; found = 1 } END { exit !found }' \
      /proc/"$1"/fdinfo/"${fd##*/}" 2>/dev/null && return 0
  done
  return 1
}
samples=() writes=()
for _ in $(seq "$RUNS"); do
  rm -rf "$RECORDING_FOLDER"
  t0=$(now_ms)
  "$BIN/sonvale" -auto -dontask >>"$work/out.log" 2>&1 </dev/null &
  pid=$!
  sample="" write=""
  while { [ -z "$write" ] || [ -z "$sample" ]; } && kill -0 "$pid" 2>/dev/null; do
    if [ -z "$sample" ] && read_ms=$(programme_read_ms "$pid"); then sample=$(($(now_ms) - read_ms)); fi
    # The header alone is 44 bytes; anything past it is audio.
    for f in "$RECORDING_FOLDER"/*.wav; do
      if [ -z "$write" ] && [ -f "$f" ] && [ "$(stat -c %s "$f")" -gt 1024 ]; then write=$(now_ms); fi
    done
    [ -n "$write" ] && [ -n "$sample" ] || sleep 0.005
    [ $(($(now_ms) - t0)) -lt 20000 ] || break
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  [ -n "$write" ] && [ -n "$sample" ] || { echo "no audio recorded within 20 s; see $work/out.log" >&2; exit 1; }
  samples+=($((sample - t0)))
  writes+=($((write - t0)))
done
stats() { # name, then the times
  local name="$1"
  shift
  printf '%s\n' "$@" | sort -n | awk -v runs="$RUNS" -v name="$name" '{ t[NR] = $1 } END {
    m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2;
    printf "    {\"name\": \"%s\", \"runs\": %d, \"real_time\": %.0f, \"min_time\": %d, \"max_time\": %d, \"time_unit\": \"ms\"}", name, runs, m, t[1], t[NR]
  }'
}
printf '{\n  "benchmarks": [\n%s,\n%s\n  ]\n}\n' "$(stats recorder_first_sample "${samples[@]}")" \
  "$(stats recorder_first_wav_write "${writes[@]}")"
