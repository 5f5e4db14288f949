#!/bin/sh
# Runs the benchmark workload through script-run and through the system's own python3
# (/usr/bin/python3) and prints the ratio of their times (goal: at most 1 at scale 24, under a second each).
#   bench/script/compare_python.sh [build-dir] [runs] [scale]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
runs=${2:-5}
scale=${3:-24}
tool="$build/bin/script-run"
[ -x "$tool" ] || { echo "no $tool: build the script-run target first" >&2; exit 1; }
python=/usr/bin/python3 # the system's own interpreter, not one that comes first on PATH
[ -x "$python" ] || { echo "no $python" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s/Host.Echo Work(1)/Host.Echo Work($scale)/" "$here/workload.vbs" >"$work/workload.vbs"

vbs_out=$("$tool" "$work/workload.vbs")
py_out=$("$python" "$here/workload.py" "$scale")
if [ "$vbs_out" != "$py_out" ]; then
    echo "results differ: script $vbs_out, python $py_out" >&2
    exit 1
fi

# Best of the runs, in seconds, for each side.
best() {
    "$python" - "$runs" "$@" <<'PY'
import subprocess, sys, time
runs = int(sys.argv[1]); cmd = sys.argv[2:]
best = None
for _ in range(runs):
    t = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    d = time.perf_counter() - t
    best = d if best is None or d < best else best
print(f"{best:.4f}")
PY
}
t_vbs=$(best "$tool" "$work/workload.vbs")
t_py=$(best "$python" "$here/workload.py" "$scale")
echo "workload result: $vbs_out"
echo "script-run: ${t_vbs}s  $python: ${t_py}s"
"$python" -c "print(f'ratio script/python: {$t_vbs / $t_py:.2f}')"
