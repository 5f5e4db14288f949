#!/usr/bin/env bash
# The real recorder, offscreen, records a programme of songs that end (one every 20 to 40 s,
# each longer than the shortest song it keeps, so each is finished and handed to its encoder) on
# a profile past its first start, beside a plain capture client on the same source in the same
# minutes:
#   file:  the file capture device, beside plain_capture (wakes 5 times a second, reads and
#          writes the same audio);
#   pulse: a private pulseaudio's null output playing the programme, the recorder on its monitor
#          beside parecord on the same monitor (skipped where pulseaudio cannot start).
# Prints, as JSON, each one's CPU time as a percentage of one core, its wakeups a second
# (voluntary context switches of all its threads), the recorder's resident memory, and the
# recorder's CPU as a multiple of the plain client's. "busy" runs a busy loop on every core
# meanwhile. Runs as root and as a user.
# Usage: recorder_cpu.sh [seconds] [quiet|busy] [file|pulse|both]
#        (default 120 quiet both; needs the build (bin/sonvale, bin/plain_capture) and sox)
cd "$(dirname "$0")/../.."
SECONDS_MEASURED="${1:-120}"
LOAD="${2:-quiet}"
DEVICES="${3:-both}"
WARMUP=5
source bench/recorder/profile.sh

# Keeps every song of the programme: a song shorter than this is thrown away unfinished.
printf '\n[NoStationData]\nIgnoreShortSongs=15\n' >> "$XDG_CONFIG_HOME/Sonvale/Sonvale.ini"
make_programme $((SECONDS_MEASURED + WARMUP + 45))

peers=()
busy=()
server=""
# The peers of one run; the busy loops stay for every run and end with the benchmark.
stop_peers() {
  local p
  for p in "${peers[@]}" $server; do
    kill -TERM "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  peers=()
  server=""
}
stop_all() {
  local p
  stop_peers
  for p in "${busy[@]}"; do kill -TERM "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  busy=()
}
trap 'stop_all; cleanup' EXIT

if [ "$LOAD" = busy ]; then
  for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    busy+=($!)
  done
fi

# CPU time in ns of each thread ("tid ns" lines): exact, where whole-process ticks are 10 ms.
threads_cpu() { local t; for t in /proc/"$1"/task/*; do echo "${t##*/} $(awk '{print $1}' "$t/schedstat" 2>/dev/null)"; done; }
# CPU ns between two threads_cpu snapshots; a thread that began in between counts from zero.
cpu_between() { awk 'NR == FNR {a[$1] = $2; next} {n += $2 - a[$1]} END {printf "%.0f", n}' "$1" "$2"; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}'; }
declare -A S0
results=()
songs_kept() { find "$HOME/Music" -type f | wc -l; }
measure() { # name... pid...: the CPU and wakeups of each over the measured seconds
  local names=("$@") i n p w0 w1
  n=$(( ${#names[@]} / 2 ))
  sleep "$WARMUP"
  for ((i = 0; i < n; i++)); do p=${names[$((n + i))]}; threads_cpu "$p" >"$work/cpu0.$p"; S0[$p]=$(switches "$p"); done
  w0=$(date +%s.%N)
  sleep "$SECONDS_MEASURED"
  w1=$(date +%s.%N)
  for ((i = 0; i < n; i++)); do
    p=${names[$((n + i))]}
    threads_cpu "$p" >"$work/cpu1.$p"
    results+=("$(awk -v name="${names[$i]}" -v ns="$(cpu_between "$work/cpu0.$p" "$work/cpu1.$p")" -v s0="${S0[$p]}" \
      -v s1="$(switches "$p")" -v w0="$w0" -v w1="$w1" \
      -v rss="$(awk '/^VmRSS/ {print $2}' "/proc/$p/status")" -v load="$LOAD" -v avg="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
        cpu = ns / 1e9; wall = w1 - w0;
        printf "%s %.3f %.3f %.3f %.1f %.1f %s %s", name, wall, cpu, 100 * cpu / wall, (s1 - s0) / wall, rss / 1024, load, avg }')")
  done
}

# Ends the recorder and the peers of one run; the recorder's line gets the songs it kept.
end_run() {
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; pid=""
  stop_peers
  results[-2]+=" $(songs_kept)"
  rm -rf "${HOME:?}/Music"/*
}

run_file() {
  first_start
  "$BIN/sonvale" -auto -dontask >"$work/out.log" 2>&1 </dev/null &
  pid=$!
  "$BIN/plain_capture" "$work/programme.wav" "$work/plain.raw" &
  peers+=($!)
  measure recorder_file plain_capture_file "$pid" "${peers[0]}"
  end_run
}

start_server() {
  command -v pulseaudio >/dev/null && command -v parecord >/dev/null || return 1
  local d="$work/pulse"
  mkdir -p "$d/home" "$d/run" "$d/config"; chmod 700 "$d/run"
  printf 'load-module module-null-sink sink_name=benchsink\nload-module module-native-protocol-unix auth-anonymous=1 socket=%s\n' \
    "$d/native" > "$d/server.pa"
  HOME="$d/home" XDG_RUNTIME_DIR="$d/run" XDG_CONFIG_HOME="$d/config" DBUS_SESSION_BUS_ADDRESS= \
    pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --disallow-exit -F "$d/server.pa" \
    >"$d/log" 2>&1 &
  server=$!
  export PULSE_SERVER="unix:$d/native"
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  return 1
}

run_pulse() {
  if ! start_server; then
    echo "pulse: skipped, pulseaudio cannot start here" >&2
    return 0
  fi
  unset SONVALE_CAPTURE_FILE
  paplay --device=benchsink "$work/programme.wav" &
  peers+=($!)
  first_start
  "$BIN/sonvale" -auto -dontask >"$work/out-pulse.log" 2>&1 </dev/null &
  pid=$!
  parecord --device=benchsink.monitor --file-format=wav "$work/plain.wav" &
  peers+=($!)
  measure recorder_pulse parecord_pulse "$pid" "${peers[1]}"
  end_run
}

case "$DEVICES" in
  file) run_file ;;
  pulse) run_pulse ;;
  *) run_file; run_pulse ;;
esac

printf '%s\n' "${results[@]}" | awk '
  { name[NR] = $1; line[NR] = $0; cpu[$1] = $4 }
  END {
    printf "{\n  \"benchmarks\": [\n"
    for (i = 1; i <= NR; i++) {
      split(line[i], f, " ")
      printf "    {\"name\": \"%s\", \"load\": \"%s\", \"real_time\": %s, \"cpu_time\": %s, \"time_unit\": \"s\", \"cpu_percent_of_one_core\": %s, \"wakeups_per_second\": %s, \"resident_memory_mb\": %s, \"load_average\": %s", f[1], f[7], f[2], f[3], f[4], f[5], f[6], f[8]
      if (f[1] ~ /^recorder_/) {
        printf ", \"songs_kept\": %d", f[9]
        peer = f[1]; sub(/^recorder_/, "", peer)
        for (j = 1; j <= NR; j++) if (name[j] != f[1] && name[j] ~ ("_" peer "$")) p = cpu[name[j]]
        if (p > 0) printf ", \"times_plain_client\": %.2f", f[4] / p
      }
      printf "}%s\n", (i < NR ? "," : "")
    }
    printf "  ]\n}\n"
  }'
