# Sourced by the scripts that install and build. run_with_progress LABEL LOG COMMAND...
# runs COMMAND with its output appended to LOG and prints a line at least every 30 s: the
# package or build step it reached and the time so far; at the end how long it took.
# Returns the command's status.

# m:ss of a number of seconds.
mmss() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# Where the output so far says the command is: "step k of n (p %)" from ninja's "[k/n]",
# "package k of n" from apt-get, else nothing.
progress_of() {
  local log=$1 tail_text step total done_steps
  tail_text=$(tail -c 65536 "$log" 2>/dev/null | tr '\r' '\n')
  step=$(grep -ao '^\[[0-9]\+/[0-9]\+\]' <<<"$tail_text" | tail -n 1 || true)
  if [ -n "$step" ]; then
    step=${step#[}
    step=${step%]}
    done_steps=${step%/*}
    total=${step#*/}
    [ "$total" -gt 0 ] || return 0
    echo "step $done_steps of $total ($((done_steps * 100 / total)) %)"
    return 0
  fi
  total=$(grep -ao '[0-9]\+ newly installed' "$log" 2>/dev/null | tail -n 1 | cut -d' ' -f1 || true)
  if [ -n "$total" ] && [ "$total" -gt 0 ]; then
    done_steps=$(grep -ac '^Setting up ' "$log" 2>/dev/null || true)
    if [ "${done_steps:-0}" -gt 0 ]; then echo "package ${done_steps} of $total set up"
    else echo "fetching and unpacking $total package(s)"; fi
  fi
}

run_with_progress() {
  local label=$1 log=$2
  shift 2
  local start=$SECONDS
  "$@" >>"$log" 2>&1 </dev/null &
  local pid=$! next=$((SECONDS + 30)) where
  # A command started in the background ignores Ctrl-C; it ends with the script.
  trap 'kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 130' INT TERM HUP
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if [ "$SECONDS" -ge "$next" ] && kill -0 "$pid" 2>/dev/null; then
      where=$(progress_of "$log")
      echo "  $label: ${where:+$where, }$(mmss $((SECONDS - start)))"
      next=$((SECONDS + 30))
    fi
  done
  local status=0
  wait "$pid" || status=$?
  trap - INT TERM HUP
  if [ "$status" -eq 0 ]; then echo "  $label: done in $(mmss $((SECONDS - start)))"
  else echo "  $label: failed after $(mmss $((SECONDS - start)))"; fi
  return "$status"
}
