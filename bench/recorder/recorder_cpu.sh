#!/usr/bin/env bash
# The real recorder, offscreen, records a programme of songs from the file capture device on a
# profile past its first start; prints, as JSON, the CPU time it used while recording as a
# percentage of one core, its wakeups a second (voluntary context switches of all its threads)
# and its resident memory at the end. Runs as root and as a user.
# Usage: recorder_cpu.sh [seconds]   (default 60; needs build/bin/sonvale and sox)
cd "$(dirname "$0")/../.."
SECONDS_MEASURED="${1:-60}"
WARMUP=5
source bench/recorder/profile.sh

make_programme $((SECONDS_MEASURED + WARMUP + 20))
first_start

"$BIN/sonvale" -auto -dontask >"$work/out.log" 2>&1 </dev/null &
pid=$!
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
switches() { cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}'; }
sleep "$WARMUP"
t0=$(ticks)
s0=$(switches)
w0=$(date +%s.%N)
sleep "$SECONDS_MEASURED"
t1=$(ticks)
s1=$(switches)
w1=$(date +%s.%N)
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
hz=$(getconf CLK_TCK)
awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v w0="$w0" -v w1="$w1" -v hz="$hz" -v rss="$rss" 'BEGIN {
  cpu = (t1 - t0) / hz; wall = w1 - w0;
  printf "{\n  \"benchmarks\": [\n    {\"name\": \"recorder_recording\", \"real_time\": %.3f, \"cpu_time\": %.3f, \"time_unit\": \"s\", \"cpu_percent_of_one_core\": %.3f, \"wakeups_per_second\": %.1f, \"resident_memory_mb\": %.1f}\n  ]\n}\n", wall, cpu, 100 * cpu / wall, (s1 - s0) / wall, rss / 1024
}'
